#include "wizard/session_end.h"

namespace {

constexpr wchar_t kReason[] = L"Tavelon 6 is being installed.";

bool Running(HANDLE thread) { return thread != nullptr && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT; }

}  // namespace

bool HandleSessionEnd(HWND window, UINT message, WPARAM wParam, HANDLE installThread) {
    if (!Running(installThread)) return false;
    if (message == WM_QUERYENDSESSION) {
        // Windows shows the reason beside the program and waits for it.
        ShutdownBlockReasonCreate(window, kReason);
        SetWindowLongPtrW(window, DWLP_MSGRESULT, FALSE);
        return true;
    }
    if (message == WM_ENDSESSION && wParam != FALSE) {
        // The session ends regardless: the process goes once this returns,
        // so the install gets to its end first, rather than stopping in the
        // middle of a file or a registry value.
        WaitForSingleObject(installThread, INFINITE);
        AllowSessionEnd(window);
        SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
        return true;
    }
    return false;
}

void AllowSessionEnd(HWND window) { ShutdownBlockReasonDestroy(window); }
