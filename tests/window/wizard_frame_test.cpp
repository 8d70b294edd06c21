// The wizard frame of the real setup.exe, driven as a person would: the
// page sequence forward and back, the Cancel question answered both ways
// wherever it can be asked, the install with its "please wait" state and
// the finished page. The run of a whole install also leaves a picture of
// each state.
#include <gtest/gtest.h>

#include <memory>

#include "browser.h"
#include "expected.h"
#include "installation.h"
#include "instance_helpers.h"
#include "sandbox.h"
#include "screenshot.h"
#include "wizard_driver.h"
#include "wizard_states.h"
#include "resources/resource.h"

using namespace testing_support;

namespace {

class WizardFrame : public ::testing::Test {
protected:
    void SetUp() override {
        InstallBrowserStandIn();
        m_source = CopyRelease("C:\\src");
        m_wizard.reset(new WizardRun(m_source));
        ASSERT_TRUE(m_wizard->started());
        ASSERT_NE(m_wizard->WaitForFrame(), nullptr) << "the wizard didn't open";
    }

    WizardRun& wizard() { return *m_wizard; }
    HWND Button(int id) { return m_wizard->FrameItem(id); }

    // Nothing of an install: no folder, no registration, no web page.
    void ExpectNothingInstalled() {
        EXPECT_FALSE(FolderExists(DefaultInstallDir()));
        EXPECT_FALSE(FolderExists(PersonsDefaultInstallDir()));
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kProductKey));
        EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, expected::kProductKey));
        EXPECT_TRUE(OpenedAddresses(0, 0).empty());
    }

    std::string m_source;
    std::unique_ptr<WizardRun> m_wizard;
};

TEST_F(WizardFrame, FrameOpensCentredOnTheWelcomePage) {
    ExpectFrameState(wizard(), kWelcomePage);
    RECT frame;
    GetWindowRect(wizard().frame(), &frame);
    RECT area;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_LE(abs((frame.left - area.left) - (area.right - frame.right)), 1);
    EXPECT_LE(abs((frame.top - area.top) - (area.bottom - frame.bottom)), 1);
}

TEST_F(WizardFrame, EveryStepForwardAndBack) {
    // Each row: the button pressed and the state it leads to.
    struct Step {
        int button;
        WizardStep to;
    } const steps[] = {
        {IDOK, kAgreementPage},   {IDC_BACK, kWelcomePage},    {IDOK, kAgreementPage},
        {IDOK, kDestinationPage}, {IDC_BACK, kAgreementPage},  {IDOK, kDestinationPage},
        {IDOK, kGroupPage},       {IDC_BACK, kDestinationPage}, {IDOK, kGroupPage},
        {IDOK, kReadyPage},       {IDC_BACK, kGroupPage},      {IDOK, kReadyPage},
    };
    ExpectFrameState(wizard(), kWelcomePage);
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.button == IDOK ? "Next" : "Back") + " to page " + std::to_string(s.to));
        ASSERT_TRUE(wizard().Click(Button(s.button)));
        ExpectFrameState(wizard(), s.to);
    }
    // The ready page comes anew: its two texts, no wait text, no check box.
    HWND page = wizard().Page();
    EXPECT_TRUE(WizardRun::Shown(GetDlgItem(page, IDC_READY_TEXT)));
    EXPECT_TRUE(WizardRun::Shown(GetDlgItem(page, IDC_READY_HINT)));
    EXPECT_FALSE(WizardRun::Shown(GetDlgItem(page, IDC_WAIT_TEXT)));
    EXPECT_FALSE(WizardRun::Shown(GetDlgItem(page, IDC_RUN_AFTER)));
    EXPECT_EQ(WizardRun::Text(GetDlgItem(page, IDC_READY_TEXT)), expected::kReadyText);
    EXPECT_EQ(WizardRun::Text(GetDlgItem(page, IDC_READY_HINT)), expected::kReadyHint);
}

TEST_F(WizardFrame, AgreementPageKeys) {
    ASSERT_TRUE(NextTo(wizard(), kAgreementPage));
    // Enter presses the default button, "Yes".
    wizard().PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return ShownPage(wizard()) == kDestinationPage; }, kWizardDeadline));
    ASSERT_TRUE(wizard().Sync());
    ExpectFrameState(wizard(), kDestinationPage);

    // Escape acts as "No", also from inside the agreement text, which a
    // click has given the focus.
    ASSERT_TRUE(wizard().Click(Button(IDC_BACK)));
    HWND text = wizard().PageItem(IDC_AGREEMENT_TEXT);
    PostMessageA(text, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(text, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(WaitUntil([&] { return wizard().Focus() == text; }, kWizardDeadline));
    wizard().PressKey(VK_ESCAPE);
    HWND box = wizard().WaitForMessageBox();
    ExpectCancelQuestion(wizard(), box);
    ASSERT_TRUE(wizard().Answer(box, IDNO));
    ExpectFrameState(wizard(), kAgreementPage, false);
    EXPECT_TRUE(WizardRun::Shown(wizard().Page()));
}

// The question on every page, by each way of asking it: answered No, the
// wizard stays as it was.
TEST_F(WizardFrame, CancelAnsweredNoKeepsThePage) {
    struct Way {
        const char* name;
        void (*ask)(WizardRun&);
    } const ways[] = {
        {"Cancel button", [](WizardRun& w) { w.PostClick(w.FrameItem(IDCANCEL)); }},
        {"Escape", [](WizardRun& w) { w.PressKey(VK_ESCAPE); }},
        {"close box", [](WizardRun& w) { w.PressCloseBox(); }},
    };
    for (int page = kWelcomePage; page <= kReadyPage; ++page) {
        ASSERT_TRUE(NextTo(wizard(), static_cast<WizardStep>(page)));
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + " on page " + std::to_string(page));
            way.ask(wizard());
            HWND box = wizard().WaitForMessageBox();
            ExpectCancelQuestion(wizard(), box);
            if (page == kWelcomePage && way.ask == ways[0].ask) wizard().SaveScreenshot("cancel-question");
            ASSERT_TRUE(wizard().Answer(box, IDNO));
            ExpectFrameState(wizard(), static_cast<WizardStep>(page), false);
        }
    }
    ExpectNothingInstalled();
}

TEST_F(WizardFrame, CancelAnsweredYesEndsWithoutInstalling) {
    // On the agreement page the Cancel button reads "No".
    for (const WizardStep page : {kWelcomePage, kAgreementPage, kReadyPage}) {
        SCOPED_TRACE(page);
        if (m_wizard == nullptr) {
            m_wizard.reset(new WizardRun(m_source));
            ASSERT_NE(m_wizard->WaitForFrame(), nullptr);
        }
        ASSERT_TRUE(NextTo(wizard(), page));
        wizard().PostClick(Button(IDCANCEL));
        HWND box = wizard().WaitForMessageBox();
        ExpectCancelQuestion(wizard(), box);
        wizard().Answer(box, IDYES);
        ASSERT_TRUE(wizard().WaitForEnd()) << "the wizard ends";
        EXPECT_EQ(wizard().ExitCode(), 1602u) << "abandoned by the user";
        ExpectNothingInstalled();
        m_wizard.reset();
    }
}

// The whole install, page by page, with a picture of each state for people
// to look at.
TEST_F(WizardFrame, InstallPageByPage) {
    ExpectFrameState(wizard(), kWelcomePage);
    wizard().SaveScreenshot("1-welcome");
    ASSERT_TRUE(NextTo(wizard(), kAgreementPage));
    wizard().SaveScreenshot("2-agreement");
    ASSERT_TRUE(NextTo(wizard(), kDestinationPage));
    wizard().SaveScreenshot("3-destination");
    ASSERT_TRUE(NextTo(wizard(), kGroupPage));
    wizard().SaveScreenshot("5-group");
    ASSERT_TRUE(NextTo(wizard(), kReadyPage));
    wizard().SaveScreenshot("7-ready");

    // Installing: the frame is held at the start of the install, after it
    // has disabled its buttons, and handles no message meanwhile; the screen
    // shows the wait text where the page's texts were.
    HWND page = wizard().Page();
    const HWND waitText = GetDlgItem(page, IDC_WAIT_TEXT);
    const HWND readyText = GetDlgItem(page, IDC_READY_TEXT);
    RECT waitArea, readyArea;
    GetWindowRect(waitText, &waitArea);
    GetWindowRect(readyText, &readyArea);
    {
        InstallHold hold(wizard());
        ASSERT_TRUE(hold.armed());
        wizard().PostClick(Button(IDOK));
        ASSERT_TRUE(hold.WaitUntilHeld()) << "the install didn't start";
        EXPECT_FALSE(WizardRun::Shown(readyText));
        EXPECT_FALSE(WizardRun::Shown(GetDlgItem(page, IDC_READY_HINT)));
        EXPECT_TRUE(WizardRun::Shown(waitText));
        EXPECT_FALSE(WizardRun::Shown(GetDlgItem(page, IDC_RUN_AFTER)));
        for (int id : {IDC_BACK, IDOK, IDCANCEL}) EXPECT_FALSE(WizardRun::Enabled(Button(id))) << id;

        const ScreenPixels wait = CaptureScreen(waitArea);
        const ScreenPixels ready = CaptureScreen(readyArea);
        ASSERT_FALSE(wait.pixels.empty());
        const DWORD background = ready.at(ready.width - 1, ready.height - 1);
        size_t inked = 0;
        for (DWORD p : wait.pixels) inked += p != background;
        EXPECT_GT(inked, 50u) << "the wait text is painted";
        for (DWORD p : ready.pixels) ASSERT_EQ(p, background) << "the ready text is gone from the screen";
    }
    ASSERT_TRUE(wizard().WaitForInstallEnd());

    // Finished.
    ExpectFrameState(wizard(), kFinishedPage);
    page = wizard().Page();
    EXPECT_EQ(WizardRun::Text(GetDlgItem(page, IDC_READY_TEXT)), expected::kInstalledOk);
    EXPECT_EQ(WizardRun::Text(GetDlgItem(page, IDC_READY_HINT)), expected::kPressFinish);
    EXPECT_TRUE(WizardRun::Shown(GetDlgItem(page, IDC_READY_TEXT)));
    EXPECT_TRUE(WizardRun::Shown(GetDlgItem(page, IDC_READY_HINT)));
    EXPECT_FALSE(WizardRun::Shown(waitText));
    const HWND runAfter = GetDlgItem(page, IDC_RUN_AFTER);
    EXPECT_TRUE(WizardRun::Shown(runAfter));
    EXPECT_EQ(WizardRun::Check(runAfter), BST_UNCHECKED);
    wizard().SaveScreenshot("9-finished");

    // Only Finish ends it now: Escape and the close box do nothing. A click
    // on "Run Tavelon" after each shows that the wizard has handled it; the
    // close box's Cancel comes one message later, hence two clicks.
    wizard().PressKey(VK_ESCAPE);
    wizard().PostClick(runAfter);
    ASSERT_TRUE(WaitUntil([&] { return WizardRun::Check(runAfter) == BST_CHECKED; }, kWizardDeadline));
    wizard().PressCloseBox();
    wizard().PostClick(runAfter);
    ASSERT_TRUE(WaitUntil([&] { return WizardRun::Check(runAfter) == BST_UNCHECKED; }, kWizardDeadline));
    wizard().PostClick(runAfter);
    ASSERT_TRUE(WaitUntil([&] { return WizardRun::Check(runAfter) == BST_CHECKED; }, kWizardDeadline));
    EXPECT_EQ(wizard().ShownMessageBox(), nullptr) << "no Cancel question after the install";
    wizard().PostClick(runAfter);
    ASSERT_TRUE(WaitUntil([&] { return WizardRun::Check(runAfter) == BST_UNCHECKED; }, kWizardDeadline));
    ExpectFrameState(wizard(), kFinishedPage, false);

    ASSERT_TRUE(wizard().Click(Button(IDOK)));
    EXPECT_TRUE(wizard().WaitForEnd());
    EXPECT_TRUE(FileExists(PersonsDefaultInstallDir() + "\\Tavlo6.exe"));
}

}  // namespace
