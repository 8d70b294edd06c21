// "-passive": the install of "-s" with a small window that shows its
// progress, and nothing else: no question, no button, no final message, no
// web page. It ends with the exit codes of "-s" and leaves what "-s" leaves.
#include <gtest/gtest.h>

#include <windows.h>

#include "browser.h"
#include "expected.h"
#include "installation.h"
#include "instance_helpers.h"
#include "prefix_snapshot.h"
#include "sandbox.h"
#include "uninstall_run.h"
#include "window_watch.h"
#include "wizard_driver.h"
#include "resources/resource.h"

using namespace testing_support;

namespace {

struct Found {
    DWORD pid;
    HWND window;
};

BOOL CALLBACK FindProgressWindow(HWND window, LPARAM lParam) {
    Found& found = *reinterpret_cast<Found*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != found.pid || !IsWindowVisible(window) || GetDlgItem(window, IDC_INSTALL_PROGRESS) == nullptr)
        return TRUE;
    found.window = window;
    return FALSE;
}

BOOL CALLBACK CountButtons(HWND child, LPARAM lParam) {
    char cls[32] = {0};
    GetClassNameA(child, cls, sizeof cls);
    if (_stricmp(cls, "Button") == 0) ++*reinterpret_cast<int*>(lParam);
    return TRUE;
}

TEST(PassiveInstall, ShowsOnlyItsProgressAndLeavesWhatSilentLeaves) {
    InstallBrowserStandIn();
    const std::string source = CopyRelease("C:\\src");
    const PrefixSnapshot before = TakePrefixSnapshot();

    ChildProcess setup(source + "\\setup.exe", "-passive", {}, source);
    ASSERT_TRUE(setup.started());
    Found found = {setup.pid(), nullptr};
    ASSERT_TRUE(WaitUntil(
        [&] {
            EnumWindows(FindProgressWindow, reinterpret_cast<LPARAM>(&found));
            return found.window != nullptr || setup.WaitForEnd(0);
        },
        kWizardDeadline));
    ASSERT_NE(found.window, nullptr) << "no progress window";
    EXPECT_EQ(WizardRun::Text(found.window), expected::kCaption);
    EXPECT_EQ(WizardRun::Text(GetDlgItem(found.window, IDC_WAIT_TEXT)), expected::kInstalling);
    char cls[32] = {0};
    GetClassNameA(GetDlgItem(found.window, IDC_INSTALL_PROGRESS), cls, sizeof cls);
    EXPECT_STREQ(cls, "msctls_progress32");
    int buttons = 0;
    EnumChildWindows(found.window, CountButtons, reinterpret_cast<LPARAM>(&buttons));
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(GetWindowLongA(found.window, GWL_STYLE) & WS_SYSMENU, 0) << "a close box";

    ASSERT_TRUE(setup.WaitForEnd(kWizardDeadline));
    EXPECT_EQ(setup.ExitCode(), 0u);
    EXPECT_FALSE(IsWindow(found.window));
    EXPECT_TRUE(OpenedAddresses(0, 0).empty()) << "a web page after a passive install";
    const PrefixSnapshot passive = TakePrefixSnapshot();
    EXPECT_TRUE(FileExists(DefaultInstallDir() + "\\Tavlo6.exe"));

    // Back to the start, then the same silently.
    UninstallRun removal = RunUninstaller("\"" + DefaultInstallDir() + "\\TavUnInst.exe\" -s", "", {});
    ASSERT_EQ(removal.copyExit, 0u);
    SimulateRestart();
    ASSERT_EQ(CompareSnapshots(before, TakePrefixSnapshot()), std::vector<std::string>{});
    const RunResult silent = RunSetup(source, "-s");
    ASSERT_TRUE(silent.finished);
    EXPECT_EQ(silent.exitCode, 0u);
    // The shortcut files keep the times of the folders on their targets'
    // paths: they differ in those bytes alone.
    for (const std::string& difference : CompareSnapshots(passive, TakePrefixSnapshot())) {
        const bool link = difference.size() > 6 && difference.rfind("~ ", 0) == 0 &&
                          difference.compare(difference.size() - 4, 4, ".lnk") == 0;
        EXPECT_TRUE(link) << difference;
    }
}

// A failed entry: 1603, as with "-s", and still no message.
TEST(PassiveInstall, FailedEntryEndsWith1603WithoutAMessage) {
    const std::string source = CopyRelease("C:\\src");
    const std::string manifest = source + "\\TavUnInst.log";
    WriteFileText(manifest, ReadFileText(manifest) + "File Copy: missing.txt\r\n");
    // Started without anyone to answer: a message box would keep it from
    // ending.
    ChildProcess setup(source + "\\setup.exe", "-passive", {}, source);
    ASSERT_TRUE(setup.started());
    ASSERT_TRUE(setup.WaitForEnd(kWizardDeadline)) << "setup didn't end";
    EXPECT_EQ(setup.ExitCode(), 1603u);
    EXPECT_TRUE(FileExists(DefaultInstallDir() + "\\Tavlo6.exe"));
}

// With "-quiet" as well (the package manager's silent install with
// progress): the progress window is the only window, and the running
// product is neither asked about nor closed; its file is moved aside and
// the install ends with 3010.
TEST(PassiveInstall, WithQuietTheProgressIsTheOnlyWindowAndTheProductKeepsRunning) {
    const std::string source = CopyRelease("C:\\src");
    ASSERT_EQ(RunSetup(source, "-s").exitCode, 0u);
    TempFolder records;
    const std::string record = records / "product.txt";
    ChildProcess product(DefaultInstallDir() + "\\Tavlo6.exe", "", EnvList{{"TAVLO6_RECORD", record}, {"TAVLO6_KEEP_OPEN", "1"}});
    ASSERT_TRUE(product.started());
    ASSERT_TRUE(WaitUntil([&] { return FileHasLine(record, RecordLine("started", product.pid())); }));
    // A program that holds the new bytes already would be left as it is.
    ASSERT_TRUE(CopyFileA((VariantsDir() + "\\6.0.2.0\\Tavlo6.exe").c_str(), (source + "\\Tavlo6.exe").c_str(),
                          FALSE));

    WindowWatch watch;
    const RunResult r = RunSetup(source, "-passive -quiet");
    const std::vector<SeenWindow> windows = watch.Stop();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 3010u);
    ASSERT_EQ(windows.size(), 1u) << Describe(windows);
    EXPECT_NE(windows[0].childClasses.find("msctls_progress32"), std::string::npos) << Describe(windows);
    EXPECT_EQ(windows[0].childClasses.find("Button"), std::string::npos) << Describe(windows);
    EXPECT_EQ(product.ExitCode(), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_FALSE(FileHasLine(record, "close 1001"));
    product.Kill();
}

}  // namespace
