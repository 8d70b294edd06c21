// The finished page when no desktop shell answers (the test build's variant
// of setup.exe, in which none ever does): Tavelon would have to start with
// the installer's rights, so "Run Tavelon" is not offered, the page says
// that Tavelon can be started from its shortcut, and after Finish neither
// the product nor the web page is started; the log says why.
#include <gtest/gtest.h>

#include <string>

#include "browser.h"
#include "expected.h"
#include "installation.h"
#include "process_probe.h"
#include "sandbox.h"
#include "wizard_driver.h"
#include "wizard_states.h"
#include "resources/resource.h"

using namespace testing_support;

namespace {

const char kStartFromShortcut[] =
    "Tavelon can be started from its shortcut. Press the Finish button to exit this installation.";

TEST(FinishedWithoutShell, NothingIsStartedAndThePagePointsToTheShortcut) {
    InstallBrowserStandIn();
    const std::string source = CopyRelease("C:\\src");
    ASSERT_TRUE(CopyFileA((VariantsDir() + "\\noshell\\setup.exe").c_str(), (source + "\\setup.exe").c_str(), FALSE));
    const std::string log = "C:\\wizard.log";

    WizardRun wizard(source, "-log " + log);
    ASSERT_TRUE(wizard.started());
    ASSERT_NE(wizard.WaitForFrame(), nullptr);
    ASSERT_TRUE(NextTo(wizard, kReadyPage));
    ASSERT_TRUE(wizard.Click(wizard.FrameItem(IDOK)));
    ASSERT_TRUE(wizard.WaitForInstallEnd());

    const HWND page = wizard.Page();
    EXPECT_EQ(WizardRun::Text(GetDlgItem(page, IDC_READY_TEXT)), expected::kInstalledOk);
    EXPECT_EQ(WizardRun::Text(GetDlgItem(page, IDC_READY_HINT)), kStartFromShortcut);
    const HWND runAfter = GetDlgItem(page, IDC_RUN_AFTER);
    EXPECT_TRUE(WizardRun::Shown(runAfter));
    EXPECT_FALSE(WizardRun::Enabled(runAfter));
    EXPECT_EQ(WizardRun::Check(runAfter), BST_UNCHECKED);

    ASSERT_TRUE(wizard.Click(wizard.FrameItem(IDOK)));
    ASSERT_TRUE(wizard.WaitForEnd());
    EXPECT_EQ(wizard.ExitCode(), 0u);
    EXPECT_TRUE(FindProcessesByExeName("Tavlo6.exe").empty());
    EXPECT_TRUE(FindProcessesByExeName("browser_standin.exe").empty());
    EXPECT_TRUE(OpenedAddresses(0, 0).empty());
    const std::string text = ReadFileText(log);
    EXPECT_NE(text.find("no desktop shell answers: \"Run Tavelon\" is not offered"), std::string::npos) << text;
    EXPECT_NE(text.find("NOT opened: no desktop shell answers"), std::string::npos) << text;
}

}  // namespace
