#include "wizard/session_end.h"

namespace {

constexpr wchar_t kReason[] = L"Tavelon 6 is being installed.";

bool Running(HANDLE thread) { return thread != nullptr && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT; }

// The install's thread reports to this window with sent messages, each
// waiting for its answer: a plain wait here would leave both waiting for
// ever. Only sent messages are answered, so nothing of the dialog's own
// runs meanwhile.
void WaitAnsweringSentMessages(HANDLE thread) {
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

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
        WaitAnsweringSentMessages(installThread);
        AllowSessionEnd(window);
        SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
        return true;
    }
    return false;
}

void AllowSessionEnd(HWND window) { ShutdownBlockReasonDestroy(window); }
