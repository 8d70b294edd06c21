// The bundle's windows: an interactive install from it, as a person starts
// the downloaded file (the wizard of the unpacked setup.exe from the welcome
// page to Finish; the bundle ends with setup's exit code and leaves no
// unpacked folder), and its progress window while a large payload unpacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "browser.h"
#include "control_measures.h"
#include "bundles.h"
#include "installation.h"
#include "instance_helpers.h"
#include "process_probe.h"
#include "screenshot.h"
#include "spoken_texts.h"
#include "sandbox.h"
#include "wizard_driver.h"
#include "wizard_states.h"
#include "resources/resource.h"
#include "loader/loader_text_ids.h"
#include "platform/wide_text.h"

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

// The progress window in the language of Windows (CTest runs this in each
// language at 96, 144 and 192 dots per inch, with the prefix's locale):
// its caption and line are the loader's texts of that language, the line
// fits its control, the window is mirrored in Arabic alone, and a picture
// of it is kept (build/screenshots/CODE-DPIdpi-bundle-progress.png).
TEST(BundleProgress, WindowFitsItsTextsInTheLanguageOfWindows) {
    TempFolder release;
    PlaceSetupStandIn(release / "release");
    const std::string many = release / "release\\many";
    ASSERT_TRUE(CreateDirectoryA(many.c_str(), nullptr));
    // Many small files: each new one costs Wine a look through its folder,
    // so unpacking them takes about two seconds (the window shows after
    // half of one and is measured at once), whatever the processor.
    for (int i = 0; i < 1500; ++i) WriteFileText(many + "\\part" + std::to_string(i) + ".txt", std::to_string(i));
    TempFolder downloads;
    const std::string bundle = downloads / "Tavelon6.exe";
    ASSERT_TRUE(MakeBundle(release / "release", bundle));
    const std::string code = PrefixLanguageCode();
    ChildProcess run(bundle, "-passive", {}, downloads.path());
    ASSERT_TRUE(run.started());
    HWND window = nullptr;
    while (window == nullptr && !run.WaitForEnd(10)) {
        window = FindWindowW(L"TavelonBundleProgress", nullptr);
        if (window != nullptr && !IsWindowVisible(window)) window = nullptr;
    }
    ASSERT_NE(window, nullptr) << "no progress window while the payload unpacked";
    ControlMeasures measures(window);
    ASSERT_TRUE(measures.armed());
    const std::vector<control_measure::Control> controls = measures.Measure(window);
    wchar_t caption[256] = L"";
    GetWindowTextW(window, caption, 256);
    const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    const LONG lineExStyle = controls.empty() ? 0 : GetWindowLongW(controls[0].window, GWL_EXSTYLE);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (client.left > client.right) std::swap(client.left, client.right);  // a mirrored window's
    RECT shown;
    GetWindowRect(window, &shown);
    const ScreenPixels picture = CaptureScreen(shown);
    const std::string folder = ScreenshotFolder();
    const char* dpi = getenv("TAVELON_DPI");
    if (!folder.empty())
        SavePng(picture, folder + "\\" + code + "-" + (dpi ? dpi : "96") + "dpi-bundle-progress.png");
    run.WaitForEnd(170000);
    EXPECT_EQ(run.ExitCode(), 0u);

    EXPECT_EQ(platform::Narrow(caption), LoaderTextIn(code, IDS_LOADER_CAPTION));
    EXPECT_EQ((exStyle & WS_EX_LAYOUTRTL) != 0, code == "ar") << "mirrored in Arabic, and only there";
    ASSERT_EQ(controls.size(), 1u) << "the window's line";
    const control_measure::Control& line = controls[0];
    EXPECT_EQ(std::string(line.text), LoaderTextIn(code, IDS_LOADER_UNPACKING).substr(0, sizeof line.text - 1));
    EXPECT_EQ((lineExStyle & WS_EX_RTLREADING) != 0, code == "ar") << "read from the right in Arabic, and only there";
    EXPECT_GT(line.needed.cx, 0);
    EXPECT_LE(line.needed.cx, line.client.cx) << "the line is cut off on the right";
    EXPECT_LE(line.needed.cy, line.client.cy) << "the line is cut off at the bottom";
    // Inside the window, above the bar, which takes the lowest third.
    EXPECT_GE(line.rect.left, client.left);
    EXPECT_LE(line.rect.right, client.right);
    EXPECT_GE(line.rect.top, client.top);
    EXPECT_LE(line.rect.bottom, client.bottom - (client.bottom - client.top) / 3) << "the line runs into the bar";
}

}  // namespace
