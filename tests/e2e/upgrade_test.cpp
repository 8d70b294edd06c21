// Installs of different releases into one folder, one after the other: a
// file the newer release no longer has is deleted by its install (at the
// next start of Windows when it is held open), and the removal then leaves
// nothing of either release.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "installation.h"
#include "instance_helpers.h"
#include "platform/handles.h"
#include "prefix_snapshot.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

constexpr char kDropped[] = "extra.dat";

class Upgrade : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = DefaultInstallDir();
        // The first release has a file that the second no longer has, with
        // no "File Del: " entry for it.
        m_first = CopyRelease("C:\\first");
        WriteFileText(m_first + "\\" + kDropped, "placed by the first release");
        WriteFileText(m_first + "\\TavUnInst.log",
                      ReadFileText(m_first + "\\TavUnInst.log") + "File Copy: " + kDropped + "\r\n");
        m_second = CopyRelease("C:\\second", "6.0.2.0");
    }

    void Install(const std::string& source, DWORD exitCode) {
        const RunResult r = RunSetup(source, "-s");
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, exitCode);
        EXPECT_TRUE(r.dialogs.empty());
    }

    void RemoveAndExpectNothingLeft() {
        RunOptions wait;
        wait.timeoutMs = 120000;
        EXPECT_EQ(RunProgram("\"" + m_dir + "\\TavUnInst.exe\" -s -wait", wait).exitCode, 0u);
        EXPECT_TRUE(WaitUntil([&] { return !FolderExists(m_dir); }, 60000))
            << ::testing::PrintToString(ListFolder(m_dir));
    }

    std::string m_dir;
    std::string m_first;
    std::string m_second;
};

TEST_F(Upgrade, FileTheNewerReleaseDropsGoesAndTheRemovalLeavesNothing) {
    // What a fresh install of the second release leaves.
    Install(m_second, 0);
    const PrefixSnapshot second = TakeFileSnapshot(m_dir);
    RemoveAndExpectNothingLeft();

    Install(m_first, 0);
    ASSERT_TRUE(FileExists(m_dir + "\\" + kDropped));
    Install(m_second, 0);

    EXPECT_EQ(CompareSnapshots(second, TakeFileSnapshot(m_dir)), std::vector<std::string>{});
    RemoveAndExpectNothingLeft();
}

TEST_F(Upgrade, DroppedFileHeldOpenIsDeletedAtTheRestart) {
    Install(m_first, 0);
    const std::string dropped = m_dir + "\\" + kDropped;
    {
        // Open without FILE_SHARE_DELETE: it can't be deleted while held.
        platform::KernelHandle held(CreateFileA(dropped.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.valid());
        Install(m_second, 3010);
        EXPECT_TRUE(FileExists(dropped));
    }
    bool registered = false;
    for (const std::string& path : PendingFileOperations())
        if (path.size() > 4 && _stricmp(path.substr(4).c_str(), dropped.c_str()) == 0) registered = true;
    EXPECT_TRUE(registered) << ::testing::PrintToString(PendingFileOperations());
    // The new install log no longer names it: the restart takes it.
    EXPECT_EQ(ReadFileText(m_dir + "\\TavUnInst.log").find(kDropped), std::string::npos);
    SimulateRestart();
    EXPECT_FALSE(FileExists(dropped));
}

}  // namespace
