// The bundle's windows: an interactive install from it, as a person starts
// the downloaded file (the wizard of the unpacked setup.exe from the welcome
// page to Finish; the bundle ends with setup's exit code and leaves no
// unpacked folder), and its progress window while a large payload unpacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
    const std::string installDir = PersonsDefaultInstallDir();
    for (const char* name : {"Tavlo6.exe", "TavUnInst.exe", "TavUnInst.log", "License.txt", "Samples\\Sunset.tvs"})
        EXPECT_TRUE(FileExists(installDir + "\\" + name)) << name;
    EXPECT_EQ(UnpackFoldersInTemp(), "");
}

// Whether the loader's progress window is shown now: its caption and class.
bool ProgressWindowShown() {
    HWND window = FindWindowW(L"TavelonBundleProgress", L"Tavelon Setup");
    return window != nullptr && IsWindowVisible(window);
}

TEST(BundleProgress, ShownWhileALargePayloadUnpacksWithPassiveNotWithSilent) {
    // A release with a large library of Wine's in it (through drive Z:) and
    // a folder of many small files (each new file costs Wine a look through
    // its folder), which takes the loader well over the half second after
    // which its window shows, however fast the machine decompresses.
    const std::string source = CopyRelease("C:\\src");
    ASSERT_TRUE(CopyFileA("Z:\\usr\\lib\\i386-linux-gnu\\wine\\i386-windows\\shell32.dll",
                          (source + "\\Samples\\large.dll").c_str(), FALSE));
    const std::string many = source + "\\Samples\\many";
    ASSERT_TRUE(CreateDirectoryA(many.c_str(), nullptr));
    for (int i = 0; i < 3000; ++i) WriteFileText(many + "\\part" + std::to_string(i) + ".txt", std::to_string(i));
    TempFolder downloads;
    const std::string bundle = downloads / "Tavelon6.exe";
    ASSERT_TRUE(MakeBundle(source, bundle));
    for (const char* args : {"-passive", "-s"}) {
        SCOPED_TRACE(args);
        ChildProcess run(bundle, args, {}, downloads.path());
        ASSERT_TRUE(run.started());
        bool seen = false;
        while (!run.WaitForEnd(20)) seen = seen || ProgressWindowShown();
        EXPECT_EQ(run.ExitCode(), 0u);
        EXPECT_EQ(seen, strcmp(args, "-passive") == 0);
        EXPECT_TRUE(FileExists(DefaultInstallDir() + "\\Tavlo6.exe"));
    }
    EXPECT_EQ(UnpackFoldersInTemp(), "");
}

}  // namespace
