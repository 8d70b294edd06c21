// The framework message box: its caption, its owner and its choice of icon.
#include <gtest/gtest.h>

#include <thread>

#include "framework/dialog.h"
#include "framework/message_box.h"
#include "framework/string_table.h"
#include "framework/win_app.h"
#include "resources/resource.h"

namespace {

// Checks the real message box from outside. AppMessageBox blocks its thread until the box is
// answered, so AnswerBoxOf runs on a second thread, finds the box through FindBox, copies its
// caption and owner into a SeenBox and posts OK. The test thread reads that record only after
// joining the helper, which is why it needs no lock. The style test opens no window and compares
// the flags from AppMessageBoxStyle with a table.
struct SeenBox {
    HWND box = nullptr;
    HWND owner = nullptr;
    std::string caption;
};

struct BoxSearch {
    HWND except;
    HWND found;
};

// The class #32770 is shared by message boxes and ordinary dialogs, so the wizard frame has to be
// ruled out by its handle. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK FindBox(HWND hwnd, LPARAM lParam) {
    BoxSearch* search = reinterpret_cast<BoxSearch*>(lParam);
    char cls[16] = {0};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (hwnd != search->except && strcmp(cls, "#32770") == 0 && IsWindowVisible(hwnd)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Waits on another thread for a message box of thread `thread` other than
// `except`, records it and answers it with OK.
void AnswerBoxOf(DWORD thread, HWND except, SeenBox* seen) {
    // 200 tries with 25 ms between them give the box about five seconds to appear. After that
    // seen->box stays null, which the test reports.
    for (int i = 0; i < 200 && seen->box == nullptr; ++i) {
        BoxSearch search = {except, nullptr};
        EnumThreadWindows(thread, FindBox, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) {
            Sleep(25);
            continue;
        }
        seen->box = search.found;
        // The owner and caption are read before OK is posted, because the answer destroys the
        // window.
        seen->owner = GetWindow(search.found, GW_OWNER);
        char caption[128] = {0};
        GetWindowTextA(search.found, caption, sizeof caption);
        seen->caption = caption;
        PostMessageA(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
}

TEST(AppMessageBox, ApplicationTitleAndMainWindowAsOwner) {
    class App : public CWinApp {} app;
    CDialog frame(IDD_SETUP_FRAME);
    ASSERT_TRUE(frame.Create(IDD_SETUP_FRAME));

    for (CWnd* main : {static_cast<CWnd*>(&frame), static_cast<CWnd*>(nullptr)}) {
        SCOPED_TRACE(main != nullptr ? "while the wizard runs" : "without a main window");
        app.m_pMainWnd = main;
        SeenBox seen;
        // The helper must start before AppMessageBox blocks. GetCurrentThreadId runs here, on the
        // test thread, so it names the thread that will own the box.
        std::thread answer(AnswerBoxOf, GetCurrentThreadId(), frame.GetSafeHwnd(), &seen);
        EXPECT_EQ(AppMessageBox("text", MB_OK), IDOK);
        answer.join();
        ASSERT_NE(seen.box, nullptr);
        EXPECT_EQ(seen.caption, LoadResString(IDS_APP_TITLE));
        EXPECT_EQ(seen.owner, main != nullptr ? main->GetSafeHwnd() : nullptr);
    }
    frame.DestroyWindow();
}

TEST(AppMessageBoxStyle, AddsAnIconOnlyWhenNoneIsNamed) {
    struct Case {
        const char* note;
        UINT style;
        UINT shown;
    } const cases[] = {
        {"OK gets the exclamation", MB_OK, MB_OK | MB_ICONEXCLAMATION},
        {"OK/Cancel too", MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
        {"Yes/No gets the question", MB_YESNO, MB_YESNO | MB_ICONQUESTION},
        {"Yes/No/Cancel too", MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION},
        {"default button kept", MB_YESNO | MB_DEFBUTTON2, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION},
        {"named stop icon kept", MB_OK | MB_ICONSTOP, MB_OK | MB_ICONSTOP},
        {"named question on Yes/No kept", MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION},
        {"named information on Yes/No kept", MB_YESNO | MB_ICONINFORMATION,
         MB_YESNO | MB_ICONINFORMATION},
        {"Retry/Cancel gets none", MB_RETRYCANCEL, MB_RETRYCANCEL},
        {"Abort/Retry/Ignore gets none", MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(AppMessageBoxStyle(c.style), c.shown);
    }
    // The values the program's callers rely on.
    EXPECT_EQ(AppMessageBoxStyle(0), 0x30u);
    // 0x24 is MB_YESNO (0x04) with MB_ICONQUESTION (0x20), so an icon is already named and nothing
    // is added.
    EXPECT_EQ(AppMessageBoxStyle(0x24), 0x24u);
    EXPECT_EQ(AppMessageBoxStyle(0x10), 0x10u);
}

}  // namespace
