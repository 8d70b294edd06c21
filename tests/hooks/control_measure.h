// What the control-measuring hook (control_measure.cpp) and the test that
// sets it share: the message the test sends to a window of the wizard, and
// the table of the window's shown controls the hook writes back into a
// named file mapping that the test has made.
#pragma once
#include <windows.h>

namespace control_measure {

// Registered message; sent to a window of the wizard's thread, it has the
// hook measure that window's shown controls and those of its shown child
// dialogs (the page).
constexpr char kMessage[] = "TavelonTest.MeasureControls";
constexpr char kMapping[] = "TavelonTest.ControlMeasures";

constexpr int kMaxControls = 64;

struct Control {
    HWND window;
    int id;
    char kind[16];       // the window class, "Static", "Button", "Edit"...
    DWORD style;
    RECT rect;           // the window rectangle, screen coordinates
    SIZE client;         // the client area's size
    SIZE needed;         // the text's extent as the control lays it out,
                         // with what it draws beside it (a check box's box);
                         // 0 x 0 for a control whose text is not measured
    int fontHeight;      // the control's font, its cell height in pixels
    char text[160];      // the start of the text, UTF-8
};

struct Table {
    int count;           // the controls measured; -1 while none has been
    int dpi;             // the screen's dots per inch in the wizard's process
    Control controls[kMaxControls];
};

}  // namespace control_measure
