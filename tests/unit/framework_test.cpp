// The application object's start routine and the dialog class.
#include <gtest/gtest.h>

#include "framework/dialog.h"
#include "framework/win_app.h"
#include "resources/resource.h"

namespace {

// Stands in for the real application object: the constructor argument decides what InitInstance
// returns, and both overrides count their calls. ExitInstance returns 7, which neither BOOL value
// equals, so a 7 coming out of RunApplication can only be its result.
class TestApp : public CWinApp {
public:
    explicit TestApp(BOOL result) : m_result(result) {}
    BOOL InitInstance() override {
        ++initCalls;
        return m_result;
    }
    int ExitInstance() override {
        ++exitCalls;
        return 7;
    }
    int initCalls = 0;
    int exitCalls = 0;

private:
    BOOL m_result;
};

TEST(WinApp, StartRoutineEndsWhateverInitInstanceReturns) {
    for (BOOL result : {FALSE, TRUE}) {
        SCOPED_TRACE(result);
        TestApp app(result);
        // Constructing the object is enough to register it as the current application. Its
        // destructor at the end of each pass must undo that, which the null check after the loop
        // relies on.
        ASSERT_EQ(CurrentApp(), &app);
        // With no main window the message loop ends at once.
        EXPECT_EQ(RunApplication(GetModuleHandleA(nullptr)), 7);
        EXPECT_EQ(app.initCalls, 1);
        EXPECT_EQ(app.exitCalls, 1);
        EXPECT_EQ(app.m_hInstance, GetModuleHandleA(nullptr));
    }
    EXPECT_EQ(CurrentApp(), nullptr);
}

// A dialog that records its data exchange and can end itself at once.
class ProbeDialog : public CDialog {
public:
    explicit ProbeDialog(int endWith = 0) : CDialog(IDD_SETUP_FRAME), m_endWith(endWith) {}
    std::string exchanges;

protected:
    BOOL OnInitDialog() override {
        BOOL r = CDialog::OnInitDialog();
        // The posted command waits in the message queue until initialisation is over, then takes
        // the normal OK path, which saves, giving "LS". EndDialog closes without a save, so 42
        // gives only "L".
        if (m_endWith == IDOK) PostMessageA(m_hWnd, WM_COMMAND, IDOK, 0);
        else if (m_endWith != 0) EndDialog(m_endWith);
        return r;
    }
    void DoDataExchange(CDataExchange* pDX) override { exchanges += pDX->m_bSaveAndValidate ? 'S' : 'L'; }

private:
    int m_endWith;
};

TEST(Dialog, ModalRunReturnsTheEndResult) {
    ProbeDialog ended(42);
    EXPECT_EQ(ended.DoModal(), 42);
    EXPECT_EQ(ended.exchanges, "L");
    EXPECT_EQ(ended.GetSafeHwnd(), nullptr);

    // OK saves the controls into the members before ending.
    ProbeDialog ok(IDOK);
    EXPECT_EQ(ok.DoModal(), IDOK);
    EXPECT_EQ(ok.exchanges, "LS");

    class Missing : public CDialog {
    public:
        // A dialog that can't be created makes DoModal return -1, which differs from the end
        // results used above.
        Missing() : CDialog(9999) {}
    } missing;
    EXPECT_EQ(missing.DoModal(), -1);
}

TEST(Dialog, WindowDestroyedWithItsOwnerIsForgotten) {
    TestApp app(FALSE);
    ProbeDialog frame, page;
    ASSERT_TRUE(frame.Create(IDD_SETUP_FRAME));
    ASSERT_TRUE(page.Create(IDD_WELCOME, &frame));
    // The handle is copied first because page forgets it once the window is gone. Only frame is
    // destroyed explicitly; Windows takes the owned page window down with it, and both objects
    // outlive their windows.
    const HWND pageWindow = page.GetSafeHwnd();
    app.m_pMainWnd = &frame;

    ::DestroyWindow(frame.GetSafeHwnd());
    EXPECT_FALSE(IsWindow(pageWindow));
    EXPECT_EQ(page.GetSafeHwnd(), nullptr);
    EXPECT_EQ(frame.GetSafeHwnd(), nullptr);
    EXPECT_EQ(app.m_pMainWnd, nullptr) << "a destroyed main window is cleared";
    EXPECT_FALSE(page.DestroyWindow()) << "nothing left to destroy";
}

}  // namespace
