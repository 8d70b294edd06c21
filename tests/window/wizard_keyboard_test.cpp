// A whole install by keyboard alone: every key goes through the system's
// input path to whatever has the focus (keyboard_input.h), nothing is sent
// to a control. Enter passes the pages, Tab reaches each control of a page,
// Space and the arrow keys set the install mode and the check boxes, the
// Alt mnemonics press Back, Next and Browse, the group name is typed, and
// Escape asks the Cancel question, which is answered by keyboard too. The
// test fails where a page can't be passed or a control can't be reached.
//
// Under Wine on a virtual display the keys reach the focused window of the
// foreground window as on Windows; the frame is made the foreground window
// once, as a person's click would.
#include <gtest/gtest.h>

#include <memory>

#include "browser.h"
#include "expected.h"
#include "installation.h"
#include "instance_helpers.h"
#include "keyboard_input.h"
#include "sandbox.h"
#include "wizard_driver.h"
#include "wizard_states.h"
#include "resources/resource.h"

using namespace testing_support;

namespace {

constexpr char kGroupName[] = "Keyboard Group";

class WizardKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        InstallBrowserStandIn();
        m_source = CopyRelease("C:\\src");
        m_wizard.reset(new WizardRun(m_source));
        ASSERT_TRUE(m_wizard->started());
        ASSERT_NE(m_wizard->WaitForFrame(), nullptr) << "the wizard didn't open";
        ASSERT_TRUE(WaitUntil([this] { return GetForegroundWindow() == m_wizard->frame(); }, kWizardDeadline))
            << "the wizard is not the foreground window";
    }

    WizardRun& wizard() { return *m_wizard; }

    // Presses keys, then waits until the wizard shows page and handles
    // messages again.
    bool KeysTo(std::initializer_list<WORD> keys, WizardStep page) {
        return PressKeys(keys) && WaitUntil([&] { return ShownPage(wizard()) == page; }, kWizardDeadline) &&
               wizard().Sync();
    }
    // Presses keys until the focus rests on control (Tab moves it on), at
    // most tries times.
    bool FocusBy(WORD key, HWND control, int tries = 8) {
        for (int i = 0; i < tries; ++i) {
            if (!PressKeys({key}) || !wizard().Sync()) return false;
            if (WaitUntil([&] { return wizard().Focus() == control; }, 2000)) return true;
        }
        return false;
    }
    bool CheckBecomes(HWND button, int state) {
        return WaitUntil([&] { return WizardRun::Check(button) == state; }, kWizardDeadline);
    }

    std::string m_source;
    std::unique_ptr<WizardRun> m_wizard;
};

TEST_F(WizardKeyboard, InstallWithKeysOnly) {
    // Welcome: Next has the focus; Enter presses it.
    ASSERT_EQ(wizard().Focus(), wizard().FrameItem(IDOK));
    ASSERT_TRUE(KeysTo({VK_RETURN}, kAgreementPage)) << "Enter did not reach the wizard";
    // Agreement: Enter means "Yes".
    ASSERT_TRUE(KeysTo({VK_RETURN}, kDestinationPage));

    // Destination: Tab into the install mode, the arrow key to "All
    // Users", Space to choose it.
    const HWND currentUser = wizard().PageItem(IDC_CURRENT_USER);
    const HWND allUsers = wizard().PageItem(IDC_ALL_USERS);
    ASSERT_EQ(WizardRun::Check(currentUser), BST_CHECKED);
    ASSERT_TRUE(FocusBy(VK_TAB, currentUser)) << "the install mode can't be reached by Tab";
    ASSERT_TRUE(FocusBy(VK_DOWN, allUsers, 1)) << "the arrow key doesn't reach the second mode";
    ASSERT_TRUE(PressKeys({VK_SPACE}));
    ASSERT_TRUE(CheckBecomes(allUsers, BST_CHECKED));
    EXPECT_EQ(WizardRun::Check(currentUser), BST_UNCHECKED);

    // Alt+R opens the folder browser; Escape closes it, changing nothing.
    const std::string folder = WizardRun::Text(wizard().PageItem(IDC_FOLDER_TEXT));
    ASSERT_TRUE(PressKeys({VK_MENU, 'R'}));
    HWND browser = wizard().WaitForBrowser();
    ASSERT_NE(browser, nullptr) << "Alt+R did not open the browser";
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == browser; }, kWizardDeadline));
    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(browser); }, kWizardDeadline)) << "Escape left the browser open";
    ASSERT_TRUE(wizard().Sync());
    EXPECT_EQ(WizardRun::Text(wizard().PageItem(IDC_FOLDER_TEXT)), folder);

    // Alt+N: on to the group page.
    ASSERT_TRUE(KeysTo({VK_MENU, 'N'}, kGroupPage)) << "Alt+N";

    // Group: Tab to each check box and Space to turn it, Tab into the name
    // (which selects it) and type over it.
    const HWND autostart = wizard().PageItem(IDC_AUTOSTART);
    const HWND desktop = wizard().PageItem(IDC_DESKTOP_ICON);
    const HWND name = wizard().PageItem(IDC_GROUP_NAME);
    ASSERT_EQ(WizardRun::Check(autostart), BST_UNCHECKED);
    ASSERT_EQ(WizardRun::Check(desktop), BST_CHECKED);
    ASSERT_TRUE(FocusBy(VK_TAB, autostart)) << "the autostart box can't be reached by Tab";
    ASSERT_TRUE(PressKeys({VK_SPACE}));
    ASSERT_TRUE(CheckBecomes(autostart, BST_CHECKED));
    ASSERT_TRUE(FocusBy(VK_TAB, desktop, 1)) << "the desktop box can't be reached by Tab";
    ASSERT_TRUE(PressKeys({VK_SPACE}));
    ASSERT_TRUE(CheckBecomes(desktop, BST_UNCHECKED));
    ASSERT_TRUE(FocusBy(VK_TAB, name, 1)) << "the group name can't be reached by Tab";
    ASSERT_TRUE(TypeText(kGroupName));
    ASSERT_TRUE(WaitUntil([&] { return WizardRun::Text(name) == kGroupName; }, kWizardDeadline))
        << "typed: \"" << WizardRun::Text(name) << "\"";

    // Alt+B goes back (the page keeps what was chosen), Alt+N comes again.
    ASSERT_TRUE(KeysTo({VK_MENU, 'B'}, kDestinationPage)) << "Alt+B";
    EXPECT_EQ(WizardRun::Check(wizard().PageItem(IDC_ALL_USERS)), BST_CHECKED);
    ASSERT_TRUE(KeysTo({VK_MENU, 'N'}, kGroupPage));
    EXPECT_EQ(WizardRun::Text(wizard().PageItem(IDC_GROUP_NAME)), kGroupName);
    EXPECT_EQ(WizardRun::Check(wizard().PageItem(IDC_AUTOSTART)), BST_CHECKED);
    EXPECT_EQ(WizardRun::Check(wizard().PageItem(IDC_DESKTOP_ICON)), BST_UNCHECKED);
    ASSERT_EQ(wizard().Focus(), wizard().FrameItem(IDOK));
    ASSERT_TRUE(KeysTo({VK_RETURN}, kReadyPage));

    // Escape asks the Cancel question; Enter answers its default, No, and
    // the wizard stays.
    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    HWND box = wizard().WaitForMessageBox();
    ExpectCancelQuestion(wizard(), box);
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box; }, kWizardDeadline));
    ASSERT_TRUE(PressKeys({VK_RETURN}));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, kWizardDeadline)) << "Enter left the question open";
    ASSERT_TRUE(wizard().Sync());
    ASSERT_EQ(ShownPage(wizard()), kReadyPage);
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == wizard().frame(); }, kWizardDeadline));

    // Enter installs; then Tab reaches "Run Tavelon", Space ticks and
    // unticks it, and Enter presses Finish.
    const HWND next = wizard().FrameItem(IDOK);
    ASSERT_TRUE(PressKeys({VK_RETURN}));
    ASSERT_TRUE(WaitUntil([&] { return WizardRun::Text(next) == expected::kFinishButton; }, kWizardDeadline))
        << "the install didn't finish";
    ASSERT_TRUE(wizard().Sync());
    const HWND runAfter = wizard().PageItem(IDC_RUN_AFTER);
    ASSERT_TRUE(FocusBy(VK_TAB, runAfter)) << "\"Run Tavelon\" can't be reached by Tab";
    ASSERT_TRUE(PressKeys({VK_SPACE}));
    ASSERT_TRUE(CheckBecomes(runAfter, BST_CHECKED));
    ASSERT_TRUE(PressKeys({VK_SPACE}));
    ASSERT_TRUE(CheckBecomes(runAfter, BST_UNCHECKED));
    ASSERT_TRUE(PressKeys({VK_RETURN}));
    ASSERT_TRUE(wizard().WaitForEnd()) << "Enter did not press Finish";
    EXPECT_EQ(wizard().ExitCode(), 0u);

    // What the keys chose: all users, the typed group, autostart, no
    // desktop shortcut.
    const std::string group = ShellFolder("Common Programs") + "\\" + kGroupName;
    EXPECT_TRUE(FileExists(DefaultInstallDir() + "\\Tavlo6.exe"));
    EXPECT_TRUE(FileExists(group + "\\Tavelon 6.lnk"));
    EXPECT_TRUE(FileExists(group + "\\Uninstall Tavelon 6.lnk"));
    EXPECT_TRUE(FileExists(ShellFolder("Common Startup") + "\\Tavelon 6.lnk"));
    EXPECT_FALSE(FileExists(ShellFolder("Common Desktop") + "\\Tavelon 6.lnk"));
}

}  // namespace
