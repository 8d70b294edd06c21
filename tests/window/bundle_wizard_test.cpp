// An interactive install from a bundle, as a person starts the downloaded
// file: the wizard of the unpacked setup.exe from the welcome page to
// Finish; the bundle ends with setup's exit code and leaves no unpacked
// folder.
#include <gtest/gtest.h>

#include "browser.h"
#include "bundles.h"
#include "installation.h"
#include "instance_helpers.h"
#include "process_probe.h"
#include "sandbox.h"
#include "wizard_driver.h"
#include "wizard_states.h"
#include "resources/resource.h"

using namespace testing_support;

namespace {

TEST(BundleWizard, InstallsThroughTheWizardOfTheUnpackedSetup) {
    InstallBrowserStandIn();
    TempFolder downloads;
    const std::string bundle = downloads / "Tavelon6.exe";
    ASSERT_TRUE(MakeBundle(ReleaseDir(), bundle));
    {
        WizardRun wizard(WizardRun::Bundle{bundle});
        ASSERT_TRUE(wizard.started());
        ASSERT_NE(wizard.WaitForFrame(), nullptr);
        ASSERT_TRUE(NextTo(wizard, kReadyPage));
        ASSERT_TRUE(wizard.Click(wizard.FrameItem(IDOK)));
        ASSERT_TRUE(wizard.WaitForInstallEnd());
        ExpectFrameState(wizard, kFinishedPage);
        ASSERT_TRUE(wizard.Click(wizard.FrameItem(IDOK)));
        ASSERT_TRUE(wizard.WaitForEnd());
        EXPECT_EQ(wizard.ExitCode(), 0u);
    }
    KillProcesses("browser_standin.exe");
    const std::string installDir = DefaultInstallDir();
    for (const char* name : {"Tavlo6.exe", "TavUnInst.exe", "TavUnInst.log", "License.txt", "Samples\\Sunset.tvs"})
        EXPECT_TRUE(FileExists(installDir + "\\" + name)) << name;
    EXPECT_EQ(UnpackFoldersInTemp(), "");
}

}  // namespace
