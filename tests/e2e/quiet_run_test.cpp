// "-quiet", the switch of deployment tools: setup.exe and TavUnInst.exe
// show no window at all, whatever happens, and answer each question with
// what loses nothing. Every run is watched for windows from its start to
// the end of the last process it started.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser.h"
#include "expected.h"
#include "instance_helpers.h"
#include "installation.h"
#include "release_copy_test.h"
#include "sandbox.h"
#include "uninstall_run.h"
#include "window_watch.h"

using namespace testing_support;

namespace {

class QuietRun : public ReleaseCopyTest {
protected:

    // The installed product, running with its window, which records every
    // close request it gets and stays open on each.
    void StartInstalledProduct() {
        m_product = std::make_unique<ChildProcess>(
            dir + "\\Tavlo6.exe", "", EnvList{{"TAVLO6_RECORD", m_records / "product.txt"}, {"TAVLO6_KEEP_OPEN", "1"}});
        ASSERT_TRUE(m_product->started());
        ASSERT_TRUE(WaitUntil([&] {
            return FileHasLine(m_records / "product.txt", RecordLine("started", m_product->pid()));
        }));
    }

    // Still running, and never asked to close by setup.
    void ExpectProductLeftAlone() {
        EXPECT_EQ(m_product->ExitCode(), static_cast<DWORD>(STILL_ACTIVE));
        EXPECT_FALSE(FileHasLine(m_records / "product.txt", "close 1001"));
    }

    void EndProduct() { m_product->Kill(); }

    // The log of the run named by log, or "" when none was written.
    std::string Log() const { return ReadFileText(log); }

    const std::string log = "C:\\quiet.log";

private:
    TempFolder m_records;
    std::unique_ptr<ChildProcess> m_product;
};

bool HasPending(const std::string& path) {
    for (const std::string& entry : PendingFileOperations())
        if (entry.find(path) != std::string::npos) return true;
    return false;
}

// Over an installation with its product running: no question about it,
// nothing closed; the running program is moved aside and its old file goes
// at the restart.
TEST_F(QuietRun, InstallLeavesTheRunningProductAndEndsWithRestartRequired) {
    ASSERT_EQ(RunSetup(source, "-s").exitCode, 0u);
    StartInstalledProduct();
    // A program that holds the new bytes already would be left as it is.
    ASSERT_TRUE(CopyFileA((VariantsDir() + "\\6.0.2.0\\Tavlo6.exe").c_str(), (source + "\\Tavlo6.exe").c_str(),
                          FALSE));

    WindowWatch watch;
    const RunResult r = RunSetup(source, "-quiet -log " + log);
    const std::vector<SeenWindow> windows = watch.Stop();
    ASSERT_TRUE(r.finished);
    EXPECT_TRUE(windows.empty()) << Describe(windows);
    EXPECT_EQ(r.exitCode, 3010u) << Log();
    ExpectProductLeftAlone();
    EXPECT_NE(Log().find("left running (-quiet)"), std::string::npos) << Log();
    EXPECT_EQ(FileVersion(dir + "\\Tavlo6.exe"), FileVersion(source + "\\Tavlo6.exe"));
    ASSERT_TRUE(FileExists(dir + "\\Tavlo6.exe.old"));
    EXPECT_TRUE(HasPending("Tavlo6.exe.old"));

    EndProduct();
    SimulateRestart();
    EXPECT_FALSE(FileExists(dir + "\\Tavlo6.exe.old"));
    EXPECT_TRUE(FileExists(dir + "\\Tavlo6.exe"));
}

// The quiet uninstall string with the installed product running: the
// product keeps running; everything else goes, the product's file and the
// install folder at the restart; the waiting uninstaller ends with 3010.
TEST_F(QuietRun, RemovalLeavesTheRunningProductToTheRestart) {
    ASSERT_EQ(RunSetup(source, "-s").exitCode, 0u);
    const std::string quiet = RegValue(HKEY_LOCAL_MACHINE, expected::kUninstallKey, "QuietUninstallString");
    ASSERT_EQ(quiet, "\"" + dir + "\\TavUnInst.exe\" -quiet -wait");
    StartInstalledProduct();

    WindowWatch watch;
    const UninstallRun removal = RunUninstaller(quiet + " -log " + log, "", {});
    const std::vector<SeenWindow> windows = watch.Stop();
    ASSERT_TRUE(removal.started);
    EXPECT_TRUE(windows.empty()) << Describe(windows);
    EXPECT_TRUE(removal.dialogs.empty());
    EXPECT_EQ(removal.uninstallerExit, 3010u) << Log();
    EXPECT_EQ(removal.copyExit, 3010u);
    EXPECT_NE(removal.copyCommandLine.find(" -s -quiet"), std::string::npos) << removal.copyCommandLine;
    ExpectProductLeftAlone();
    for (const char* key : {expected::kProductKey, expected::kAppPathKey, expected::kUninstallKey})
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, key)) << key;
    EXPECT_FALSE(FileExists(dir + "\\readme.txt"));
    EXPECT_FALSE(FileExists(dir + "\\TavUnInst.exe"));
    ASSERT_TRUE(FileExists(dir + "\\Tavlo6.exe"));
    EXPECT_TRUE(HasPending("Tavlo6.exe"));

    EndProduct();
    SimulateRestart();
    EXPECT_FALSE(FolderExists(dir)) << ::testing::PrintToString(ListFolder(dir));
}

// No manifest beside setup.exe: no message, no web page; the log says why.
TEST_F(QuietRun, DamagedReleaseShowsNothingAndEndsWithOne) {
    ASSERT_TRUE(DeleteFileA((source + "\\TavUnInst.log").c_str()));
    WindowWatch watch;
    const RunResult r = RunSetup(source, "-quiet -log " + log);
    const std::vector<SeenWindow> windows = watch.Stop();
    ASSERT_TRUE(r.finished);
    EXPECT_TRUE(windows.empty()) << Describe(windows);
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_NE(Log().find("the setup's own files are damaged"), std::string::npos) << Log();
    EXPECT_NE(Log().find("no message and no web page (-quiet)"), std::string::npos) << Log();
    EXPECT_TRUE(OpenedAddresses(0, 0).empty());
    EXPECT_FALSE(FolderExists(dir));
}

// The program group's folder can't be made (a file has its name): its
// shortcuts can't be saved. "-s" goes on and ends as before; "-quiet" goes
// on too, but ends with 1603, and the log names each shortcut.
TEST_F(QuietRun, ShortcutsThatCannotBeSavedEndWithFailure) {
    const std::string group = ShellFolder("Common Programs") + "\\Tavelon 6";
    WriteFileText(group, "a file in the group folder's place");
    const struct {
        const char* args;
        DWORD code;
    } cases[] = {{"-s", 0}, {"-quiet", 1603}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        DeleteFileA(log.c_str());
        WindowWatch watch;
        const RunResult r = RunSetup(source, std::string(c.args) + " -log " + log);
        const std::vector<SeenWindow> windows = watch.Stop();
        ASSERT_TRUE(r.finished);
        EXPECT_TRUE(windows.empty()) << Describe(windows);
        EXPECT_EQ(r.exitCode, c.code) << Log();
        EXPECT_NE(Log().find("shortcut NOT saved: " + group + "\\Tavelon 6.lnk"), std::string::npos) << Log();
        // The rest of the install went on.
        EXPECT_TRUE(FileExists(ShellFolder("Common Desktop") + "\\Tavelon 6.lnk"));
        EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
    }
}

}  // namespace
