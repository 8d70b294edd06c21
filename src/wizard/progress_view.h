// The install's progress as a window shows it: a bar that moves with the
// steps done and, beneath it, the item being worked on, both made at run
// time in a dialog (the dialog templates stay as they are).
#pragma once
#include <windows.h>

class CProgressView {
public:
    // Makes the bar and the item line in dialog, the bar's top edge at top
    // and both spanning left to left + width (dialog units), shown. False
    // when the bar can't be made (the item line is then left out too).
    bool Create(HWND dialog, int left, int top, int width);
    // Takes in the install's begin and step messages (wizard/install_thread.h);
    // false for any other message.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The bar at its end, the item line emptied.
    void Complete();
    void Show(bool show) const;

private:
    HWND m_bar = nullptr;
    HWND m_item = nullptr;
};
