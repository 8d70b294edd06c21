// The install as the wizard shows it: the window keeps answering while the
// install runs on, with a bar that moves with the work done and the item
// being placed; what is typed or clicked meanwhile doesn't reach the
// finished page; and the finished page tells of a failed install.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "browser.h"
#include "expected.h"
#include "installation.h"
#include "instance_helpers.h"
#include "process_probe.h"
#include "sandbox.h"
#include "wizard_driver.h"
#include "wizard_states.h"
#include "../hooks/install_hold.h"
#include "install/file_placement.h"
#include "platform/format_text.h"
#include "resources/resource.h"

using namespace testing_support;

namespace {


// A reply within this time counts as answering; a window that handles no
// messages gives none.
constexpr UINT kAnswerMs = 5000;

class WizardProgress : public ::testing::Test {
protected:
    void SetUp() override {
        InstallBrowserStandIn();
        m_source = CopyRelease("C:\\src");
    }
    void TearDown() override {
        m_wizard.reset();
        KillProcesses("Tavlo6.exe");
    }

    void OpenOnReadyPage() {
        m_wizard.reset(new WizardRun(m_source));
        ASSERT_TRUE(m_wizard->started());
        ASSERT_NE(m_wizard->WaitForFrame(), nullptr) << "the wizard didn't open";
        ASSERT_TRUE(NextTo(*m_wizard, kReadyPage));
    }

    WizardRun& wizard() { return *m_wizard; }
    HWND Button(int id) { return m_wizard->FrameItem(id); }

    // A message answered within kAnswerMs; false when it wasn't.
    static bool Answers(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result) {
        return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kAnswerMs, result) != 0;
    }
    static int BarPosition(HWND bar) {
        DWORD_PTR position = 0;
        return Answers(bar, PBM_GETPOS, 0, 0, &position) ? static_cast<int>(position) : -1;
    }
    static int BarEnd(HWND bar) {
        DWORD_PTR end = 0;
        return Answers(bar, PBM_GETRANGE, FALSE, 0, &end) ? static_cast<int>(end) : -1;
    }

    std::string m_source;
    std::unique_ptr<WizardRun> m_wizard;
};

// Held part-way, with some entries placed: the window answers, repaints
// and keeps its buttons disabled; the bar is on its way. Released, the bar
// reaches its end and the finished page comes.
TEST_F(WizardProgress, WindowAnswersWhileTheBarMovesWithTheWork) {
    OpenOnReadyPage();
    HWND page = wizard().Page();
    {
        InstallHold hold(wizard(), InstallHold::kPartWay);
        ASSERT_TRUE(hold.armed());
        wizard().PostClick(Button(IDOK));
        ASSERT_TRUE(hold.WaitUntilHeld()) << "the install didn't get part-way";

        DWORD_PTR result = 0;
        EXPECT_TRUE(Answers(wizard().frame(), WM_NULL, 0, 0, &result)) << "the frame doesn't answer";
        char caption[64] = {0};
        EXPECT_TRUE(Answers(wizard().frame(), WM_GETTEXT, sizeof caption, reinterpret_cast<LPARAM>(caption),
                            &result));
        EXPECT_STREQ(caption, expected::kCaption);
        // It repaints what is uncovered. WM_PAINT comes only once the queue
        // is empty, after the sent message's answer, so the update region
        // is watched until it goes.
        RedrawWindow(wizard().frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        EXPECT_TRUE(Answers(wizard().frame(), WM_NULL, 0, 0, &result));
        EXPECT_TRUE(WaitUntil([&] { return !GetUpdateRect(wizard().frame(), nullptr, FALSE); }, kAnswerMs))
            << "not repainted";

        const HWND bar = GetDlgItem(page, IDC_INSTALL_PROGRESS);
        ASSERT_NE(bar, nullptr) << "no progress bar";
        char cls[32] = {0};
        GetClassNameA(bar, cls, sizeof cls);
        EXPECT_STREQ(cls, "msctls_progress32");
        EXPECT_TRUE(IsWindowVisible(bar));
        EXPECT_EQ(BarPosition(bar), install_hold::kHoldAtStep);
        // The install log, nine entries, the group, the desktop shortcut,
        // the registration.
        EXPECT_EQ(BarEnd(bar), 13);
        // The entry being placed, beneath the wait text: the third, after
        // the log.
        const HWND item = GetDlgItem(page, IDC_INSTALL_ITEM);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(WizardRun::Text(item), "Tavlo6Man.chm");
        EXPECT_TRUE(WizardRun::Shown(GetDlgItem(page, IDC_WAIT_TEXT)));
        RECT wait, below;
        GetWindowRect(GetDlgItem(page, IDC_WAIT_TEXT), &wait);
        GetWindowRect(item, &below);
        EXPECT_GE(below.top, wait.bottom);
        ExpectFrameState(wizard(), kInstalling);

        // Escape and the close box do nothing while the install runs.
        wizard().PressKey(VK_ESCAPE);
        wizard().PressCloseBox();
        EXPECT_FALSE(WaitUntil([&] { return wizard().ShownMessageBox() != nullptr; }, 3000))
            << "a Cancel question during the install";
        wizard().SaveScreenshot("8-installing");
    }
    ASSERT_TRUE(wizard().WaitForInstallEnd());
    ExpectFrameState(wizard(), kFinishedPage);
    const HWND bar = GetDlgItem(page, IDC_INSTALL_PROGRESS);
    EXPECT_EQ(BarPosition(bar), BarEnd(bar)) << "the bar at its end";
    EXPECT_EQ(WizardRun::Text(GetDlgItem(page, IDC_READY_TEXT)), expected::kInstalledOk);
    EXPECT_EQ(WizardRun::Text(GetDlgItem(page, IDC_READY_HINT)), expected::kPressFinish);
    EXPECT_TRUE(WizardRun::Enabled(GetDlgItem(page, IDC_RUN_AFTER)));
    ASSERT_TRUE(wizard().Click(Button(IDOK)));
    EXPECT_TRUE(wizard().WaitForEnd());
    EXPECT_EQ(wizard().ExitCode(), 0u);
}

// Windows asks before it ends the session: refused while the install runs
// (Windows then shows the reason and waits), allowed once it is done.
TEST_F(WizardProgress, EndOfTheSessionWaitsForTheInstall) {
    OpenOnReadyPage();
    {
        InstallHold hold(wizard(), InstallHold::kPartWay);
        ASSERT_TRUE(hold.armed());
        wizard().PostClick(Button(IDOK));
        ASSERT_TRUE(hold.WaitUntilHeld()) << "the install didn't get part-way";

        DWORD_PTR result = 1;
        ASSERT_TRUE(Answers(wizard().frame(), WM_QUERYENDSESSION, 0, 0, &result));
        EXPECT_EQ(result, 0u) << "the session may end in the middle of the install";
    }
    ASSERT_TRUE(wizard().WaitForInstallEnd());
    DWORD_PTR result = 0;
    ASSERT_TRUE(Answers(wizard().frame(), WM_QUERYENDSESSION, 0, 0, &result));
    EXPECT_NE(result, 0u) << "the finished install still holds the session";
    ASSERT_TRUE(wizard().Click(Button(IDOK)));
    EXPECT_TRUE(wizard().WaitForEnd());
}

// Enter and a click on Next, made while the install holds the window, are
// not taken for Finish once it ends: the finished page stays until Finish
// is pressed after it.
TEST_F(WizardProgress, InputDuringTheInstallDoesNotActOnTheFinishedPage) {
    OpenOnReadyPage();
    {
        InstallHold hold(wizard());
        ASSERT_TRUE(hold.armed());
        wizard().PostClick(Button(IDOK));
        ASSERT_TRUE(hold.WaitUntilHeld());
        wizard().PressKey(VK_RETURN);
        wizard().PostClick(Button(IDOK));
        wizard().PressKey(VK_RETURN);
    }
    ASSERT_TRUE(wizard().WaitForInstallEnd()) << "the finished page didn't come";
    // Whatever was queued has been handled by now.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(wizard().Sync());
    EXPECT_FALSE(wizard().WaitForEnd(1000)) << "the wizard ended on input given during the install";
    ExpectFrameState(wizard(), kFinishedPage);
    ASSERT_TRUE(wizard().Click(wizard().PageItem(IDC_RUN_AFTER)));
    EXPECT_EQ(WizardRun::Check(wizard().PageItem(IDC_RUN_AFTER)), BST_CHECKED);
    ASSERT_TRUE(wizard().Click(Button(IDOK)));
    EXPECT_TRUE(wizard().WaitForEnd());
}

// An entry that can't be placed: the finished page says the install is
// incomplete and how many entries failed, and the exit code says so too.
// "Run Tavelon" is offered only when the product's file is there.
TEST_F(WizardProgress, FinishedPageTellsOfAFailedInstall) {
    const std::string dir = PersonsDefaultInstallDir();
    struct Case {
        const char* note;
        const char* extraEntries;  // appended to the release's manifest
        bool productBlocked;       // a folder where Tavlo6.exe goes
        int notPlaced;
    } const cases[] = {
        {"a missing file", "File Copy: missing.txt\r\n", false, 1},
        {"the product's file, and two more", "File Copy: gone1.txt\r\nFile Copy: ..\\outside.txt\r\n", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        KillProcesses("Tavlo6.exe");
        DeleteTree(dir);
        const std::string source = CopyRelease(std::string("C:\\src-") + (c.productBlocked ? "b" : "a"));
        const std::string manifest = source + "\\TavUnInst.log";
        WriteFileText(manifest, ReadFileText(manifest) + c.extraEntries);
        // The first case's install is forgotten: each is a fresh install.
        DeleteRegTree(HKEY_CURRENT_USER, expected::kProductKey);
        if (c.productBlocked) CreateFolderChain(dir + "\\Tavlo6.exe");
        m_source = source;
        m_wizard.reset();
        OpenOnReadyPage();
        ASSERT_TRUE(wizard().Click(Button(IDOK)));
        ASSERT_TRUE(wizard().WaitForInstallEnd());
        ExpectFrameState(wizard(), kFinishedPage);
        HWND page = wizard().Page();
        EXPECT_EQ(WizardRun::Text(GetDlgItem(page, IDC_READY_TEXT)), expected::kInstallIncomplete);
        EXPECT_EQ(WizardRun::Text(GetDlgItem(page, IDC_READY_HINT)),
                  platform::FormatText(expected::kEntriesNotPlaced, c.notPlaced));
        const HWND runAfter = GetDlgItem(page, IDC_RUN_AFTER);
        EXPECT_TRUE(WizardRun::Shown(runAfter));
        EXPECT_EQ(WizardRun::Enabled(runAfter), !c.productBlocked);
        if (!c.productBlocked) {
            ASSERT_TRUE(wizard().Click(runAfter));
            EXPECT_EQ(WizardRun::Check(runAfter), BST_CHECKED);
        }
        ASSERT_TRUE(wizard().Click(Button(IDOK)));
        ASSERT_TRUE(wizard().WaitForEnd());
        EXPECT_EQ(wizard().ExitCode(), 1603u);
        if (!c.productBlocked) {
            EXPECT_TRUE(WaitUntil([] { return !FindProcessesByExeName("Tavlo6.exe").empty(); }, kWizardDeadline))
                << "the product didn't come up";
        } else {
            EXPECT_TRUE(FindProcessesByExeName("Tavlo6.exe").empty());
        }
    }
}

// A file of the install folder held open can only be swapped later: at the
// next start of Windows for all users, at the person's next sign-in for the
// person's own installation. The page says which, and doesn't offer to
// start a product whose old and new files would run together.
TEST_F(WizardProgress, FinishedPageTellsOfFilesWaitingForTheRestartOrTheSignIn) {
    const struct {
        bool allUsers;
        const char* text;
        const char* hint;
    } cases[] = {
        {false, expected::kInstalledAfterSignIn, expected::kSignInBeforeRun},
        {true, expected::kInstalledAfterRestart, expected::kRestartBeforeRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allUsers ? "all users" : "the current user");
        // The case before is forgotten: each is a fresh install.
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            for (const char* key : {expected::kMakerKey, expected::kAppPathKey, expected::kUninstallKey})
                DeleteRegTree(root, key);
        const std::string dir = c.allUsers ? DefaultInstallDir() : PersonsDefaultInstallDir();
        CreateFolderChain(dir);
        ASSERT_TRUE(FolderExists(dir));
        WriteFileText(dir + "\\readme.txt", "an older read-me");
        platform::KernelHandle held(CreateFileA((dir + "\\readme.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.valid());

        m_wizard.reset(new WizardRun(m_source));
        ASSERT_TRUE(m_wizard->started());
        ASSERT_NE(m_wizard->WaitForFrame(), nullptr) << "the wizard didn't open";
        ASSERT_TRUE(NextTo(wizard(), kDestinationPage));
        if (c.allUsers) {
            ASSERT_TRUE(wizard().Click(wizard().PageItem(IDC_ALL_USERS)));
        }
        ASSERT_TRUE(NextTo(wizard(), kReadyPage));
        ASSERT_TRUE(wizard().Click(Button(IDOK)));
        ASSERT_TRUE(wizard().WaitForInstallEnd());
        ExpectFrameState(wizard(), kFinishedPage);
        HWND page = wizard().Page();
        EXPECT_EQ(WizardRun::Text(GetDlgItem(page, IDC_READY_TEXT)), c.text);
        EXPECT_EQ(WizardRun::Text(GetDlgItem(page, IDC_READY_HINT)), c.hint);
        const HWND runAfter = GetDlgItem(page, IDC_RUN_AFTER);
        EXPECT_TRUE(WizardRun::Shown(runAfter));
        EXPECT_FALSE(WizardRun::Enabled(runAfter));
        EXPECT_EQ(WizardRun::Check(runAfter), BST_UNCHECKED);
        ASSERT_TRUE(wizard().Click(Button(IDOK)));
        ASSERT_TRUE(wizard().WaitForEnd());
        // A sign-out is a restart's part for deployment tools: 3010 both.
        EXPECT_EQ(wizard().ExitCode(), 3010u);
        EXPECT_TRUE(FindProcessesByExeName("Tavlo6.exe").empty());
    }
}

}  // namespace
