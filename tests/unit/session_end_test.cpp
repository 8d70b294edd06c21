// The end of the Windows session while an install runs on a thread of its
// own that reports to the window with sent messages.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/handles.h"
#include "wizard/session_end.h"

namespace {

constexpr int kReports = 5;

struct Reporter {
    HWND window;
    HANDLE go;
    int answered;
};

// Sends its reports as the install's thread does, each waiting for the
// window's answer (at most 5 s, so that a window that never answers ends
// the test rather than hanging it).
DWORD WINAPI SendReports(LPVOID parameter) {
    Reporter& reporter = *static_cast<Reporter*>(parameter);
    WaitForSingleObject(reporter.go, INFINITE);
    Sleep(200);  // the window is in its end-of-session wait by now
    for (int i = 0; i < kReports; ++i) {
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(reporter.window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) ++reporter.answered;
    }
    return 0;
}

// A window with a dialog's extra bytes, where the answer is kept.
HWND MakeWindow() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.lpszClassName = L"TavelonTestSessionEnd";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
}

// The session ends while the install runs: the window lets the install's
// thread finish, answering every report the thread sends meanwhile.
TEST(SessionEnd, EndWaitsForTheInstallAndAnswersItsReports) {
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    platform::KernelHandle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Reporter reporter = {window, go.get(), 0};
    platform::KernelHandle thread(CreateThread(nullptr, 0, SendReports, &reporter, 0, nullptr));
    ASSERT_TRUE(thread.valid());

    EXPECT_TRUE(HandleSessionEnd(window, WM_QUERYENDSESSION, 0, thread.get()));
    EXPECT_EQ(GetWindowLongPtrW(window, DWLP_MSGRESULT), FALSE) << "the session may end mid-install";
    SetEvent(go.get());
    EXPECT_TRUE(HandleSessionEnd(window, WM_ENDSESSION, TRUE, thread.get()));
    EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_OBJECT_0) << "returned before the install's end";
    EXPECT_EQ(reporter.answered, kReports) << "the install's reports went unanswered meanwhile";

    // Once the install is over, the messages are the dialog's own again.
    EXPECT_FALSE(HandleSessionEnd(window, WM_QUERYENDSESSION, 0, thread.get()));
    DestroyWindow(window);
}

}  // namespace
