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

}  // namespace
