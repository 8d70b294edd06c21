// A hook library that a test sets on the wizard's thread to hold the install
// at its start: the wizard has shown and painted its "please wait" text and
// disables its buttons, then runs the install sequence without handling any
// message until it returns. The hook stops the thread at the disabling of
// the Cancel button, the last change before the install, once the button
// has handled it (and shows itself disabled), until the test has looked at
// the screen. It is a hook on the return from window procedures
// (WH_CALLWNDPROCRET).
#include "install_hold.h"

#include <windows.h>

namespace {

using install_hold::kGoEvent;
using install_hold::kHeldEvent;
// Longer than any test looks, shorter than a test's time-out.
constexpr DWORD kLongestHold = 120000;

bool g_held = false;

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK HoldInstall(int code, WPARAM wParam, LPARAM lParam) {
    const CWPRETSTRUCT* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && !g_held && sent->message == WM_ENABLE && sent->wParam == FALSE &&
        GetDlgCtrlID(sent->hwnd) == IDCANCEL) {
        g_held = true;
        // Shown active, as Windows shows the foreground window; Wine draws
        // its caption inactive once the focus has left the buttons.
        HWND frame = GetAncestor(sent->hwnd, GA_ROOT);
        if (frame == GetForegroundWindow()) DefWindowProcA(frame, WM_NCACTIVATE, TRUE, 0);
        HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, kHeldEvent);
        HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, kGoEvent);
        if (held != nullptr && go != nullptr) {
            SetEvent(held);
            WaitForSingleObject(go, kLongestHold);
        }
        if (held != nullptr) CloseHandle(held);
        if (go != nullptr) CloseHandle(go);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
