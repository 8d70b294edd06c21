// A hook library that a test sets on the wizard's thread to hold the install
// where it can look at the screen. It is a hook on the return from window
// procedures (WH_CALLWNDPROCRET), in one of two kinds:
// - HoldInstall stops the window's thread at the start of the install: the
//   wizard has shown and painted its "please wait" text and disables its
//   buttons, then starts the install. The hook stops at the disabling of the
//   Cancel button, the last change before the install, once the button has
//   handled it (and shows itself disabled). The window handles no message
//   until the test releases it.
// - HoldInstallPartWay holds the install itself once kHoldAtStep steps are
//   done: the install's thread waits for the window to take in that step's
//   report, and the hook keeps the window handling messages (painting,
//   answering) without returning from it until the test releases it.
#include "install_hold.h"

#include <windows.h>

#include "wizard/install_thread.h"

namespace {

using install_hold::kGoEvent;
using install_hold::kHeldEvent;
// Longer than any test looks, shorter than a test's time-out.
constexpr DWORD kLongestHold = 120000;

bool g_held = false;

// Tells the test, then waits for it: with pumping, the window's messages
// are handled meanwhile.
void SignalHeldAndWait(bool pumping) {
    HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, kHeldEvent);
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, kGoEvent);
    if (held != nullptr && go != nullptr) {
        SetEvent(held);
        const DWORD until = GetTickCount() + kLongestHold;
        while (pumping) {
            const DWORD now = GetTickCount();
            if (static_cast<LONG>(until - now) <= 0) break;
            if (MsgWaitForMultipleObjects(1, &go, FALSE, until - now, QS_ALLINPUT) != WAIT_OBJECT_0 + 1)
                break;
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
        if (!pumping) WaitForSingleObject(go, kLongestHold);
    }
    if (held != nullptr) CloseHandle(held);
    if (go != nullptr) CloseHandle(go);
}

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
        SignalHeldAndWait(false);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK HoldInstallPartWay(int code, WPARAM wParam, LPARAM lParam) {
    const CWPRETSTRUCT* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && !g_held && sent->message == kInstallStepMessage &&
        sent->wParam == static_cast<WPARAM>(install_hold::kHoldAtStep)) {
        g_held = true;
        SignalHeldAndWait(true);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
