// The small window shown while a bundle unpacks: caption "Tavelon Setup",
// a line of text and a bar (in the run's language, loader_language.h), no
// buttons, and it can't be closed. It appears
// only once unpacking has taken half a second, so a quick unpack shows
// nothing.
#pragma once
#include <windows.h>

#include <cstdint>

namespace loader {

struct WindowCalls;

class ProgressWindow {
public:
    explicit ProgressWindow(HINSTANCE instance);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Shows the window when the time has come, moves its bar and handles
    // the window's messages.
    void Update(uint64_t done, uint64_t total);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Create();
    void Paint(HWND window);

    const WindowCalls* m_calls = nullptr;
    HINSTANCE m_instance;
    bool m_tried = false;
    HWND m_window = nullptr;
    HFONT m_font = nullptr;
    RECT m_bar = {0, 0, 0, 0};  // the bar's place in the client area
    DWORD m_started;
    DWORD m_lastPump = 0;
    int m_permille = 0;
};

// For UnpackPayload's progress: context is a ProgressWindow.
void UpdateProgressWindow(void* context, uint64_t done, uint64_t total);

}  // namespace loader
