// An install ended from outside part-way (a kill, a lost power supply),
// with a payload of a few hundred files: the uninstaller it placed removes
// everything the run put there, and a second run of setup repairs it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "expected.h"
#include "installation.h"
#include "instance_helpers.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

constexpr int kDataFiles = 300;
constexpr UINT kKilled = 99;

std::string DataName(int i) {
    char name[32];
    snprintf(name, sizeof name, "Data\\f%03d.dat", i);
    return name;
}

// Files in folder, "." and ".." left out.
int CountFiles(const std::string& folder) {
    int count = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

// The size of a file; 0 when it isn't there.
ULONGLONG SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

class InterruptedInstall : public ::testing::Test {
protected:
    void SetUp() override {
        m_source = CopyRelease("C:\\src");
        m_dir = DefaultInstallDir();
        // The sample release's manifest places the uninstaller second; the
        // payload follows it, one entry a file.
        std::string manifest = ReadFileText(m_source + "\\TavUnInst.log") + "Make Dir: Data\r\n";
        CreateDirectoryA((m_source + "\\Data").c_str(), nullptr);
        const std::string content(16 * 1024, 'x');
        for (int i = 0; i < kDataFiles; ++i) {
            WriteFileText(m_source + "\\" + DataName(i), content + std::to_string(i));
            manifest += "File Copy: " + DataName(i) + "\r\n";
        }
        WriteFileText(m_source + "\\TavUnInst.log", manifest);
    }

    // Starts a silent install and ends it once the uninstaller is in place
    // (all of it: a copy being written already exists) and dataFiles files
    // of the payload are; false when the install ended by itself first.
    bool InstallKilledAfter(int dataFiles) {
        const std::string uninstaller = m_dir + "\\TavUnInst.exe";
        const ULONGLONG uninstallerSize = SizeOf(m_source + "\\TavUnInst.exe");
        EXPECT_GT(uninstallerSize, 0u);
        return InstallKilledWhen([&] {
            return SizeOf(uninstaller) == uninstallerSize && CountFiles(m_dir + "\\Data") >= dataFiles;
        });
    }

    // Starts a silent install and ends it as soon as reached says so; false
    // when the install ended by itself first.
    bool InstallKilledWhen(const std::function<bool()>& reached) {
        platform::KernelHandle setup = StartProgram("\"" + m_source + "\\setup.exe\" -s");
        EXPECT_TRUE(setup.valid());
        if (!setup) return false;
        EXPECT_TRUE(WaitUntil([&] { return WaitForSingleObject(setup.get(), 0) == WAIT_OBJECT_0 || reached(); },
                              60000));
        TerminateProcess(setup.get(), kKilled);
        WaitForSingleObject(setup.get(), 10000);
        DWORD exit = 0;
        GetExitCodeProcess(setup.get(), &exit);
        return exit == kKilled;
    }

    // The installed uninstaller, silent and waiting: nothing of the install
    // is left once it and its copy are done.
    void RemoveAndExpectNothingLeft() {
        RunOptions wait;
        wait.timeoutMs = 120000;
        const RunResult removal = RunProgram("\"" + m_dir + "\\TavUnInst.exe\" -s -wait", wait);
        ASSERT_TRUE(removal.finished);
        EXPECT_EQ(removal.exitCode, 0u);
        // The copy deletes the uninstaller and the emptied folder once the
        // uninstaller has ended.
        EXPECT_TRUE(WaitUntil([&] { return !FolderExists(m_dir); }, 20000))
            << "left: " << ::testing::PrintToString(ListFolder(m_dir)) << " and in Data "
            << CountFiles(m_dir + "\\Data") << " files";
        const std::string group = ShellFolder("Common Programs") + "\\Tavelon 6";
        EXPECT_FALSE(FolderExists(group));
        EXPECT_FALSE(FileExists(ShellFolder("Common Desktop") + "\\Tavelon 6.lnk"));
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
        DeleteTree(m_dir);  // so that the next case starts afresh even after a failure
    }

    std::string m_source;
    std::string m_dir;
};

TEST_F(InterruptedInstall, RemovalFromAnyPointLeavesNothing) {
    // The payload files in place when the install is ended: none (right
    // after the uninstaller), then further and further on.
    for (int placed : {0, 50, 150, 250}) {
        SCOPED_TRACE("ended with " + std::to_string(placed) + " payload files placed");
        ASSERT_TRUE(InstallKilledAfter(placed)) << "the install ended before it could be stopped";
        RemoveAndExpectNothingLeft();
        if (HasFailure()) return;
    }
}

// Before placement: the uninstaller is placed right after the install
// folder is made, before the install log, so that a kill while the log is
// being written, right after it is, or after the first entries leaves it to
// remove the install. Comment lines make the manifest, and so the log's
// copy of it, long enough to be caught while it is written.
TEST_F(InterruptedInstall, RemovalFromTheFirstPointsLeavesNothing) {
    const std::string manifestPath = m_source + "\\TavUnInst.log";
    std::string comments;
    for (int i = 0; i < 40000; ++i)
        comments += "; a comment line, which placement passes over, long enough to make the log slow to write "
                    "(" + std::to_string(i) + ")\r\n";
    const std::string manifest = comments + ReadFileText(manifestPath);
    WriteFileText(manifestPath, manifest);
    const std::string log = m_dir + "\\TavUnInst.log";
    const std::string product = m_dir + "\\Tavlo6.exe";
    const ULONGLONG productSize = SizeOf(m_source + "\\Tavlo6.exe");
    const struct {
        const char* note;
        std::function<bool()> reached;
    } points[] = {
        {"while the install log is being written", [&] { return SizeOf(log) > 0; }},
        {"just after the install log is written", [&] { return SizeOf(log) >= manifest.size(); }},
        // The sample release's first two entries: the product, the uninstaller.
        {"after two entries", [&] { return SizeOf(product) == productSize; }},
    };
    for (const auto& point : points) {
        SCOPED_TRACE(std::string("ended ") + point.note);
        ASSERT_TRUE(InstallKilledWhen(point.reached)) << "the install ended before it could be stopped";
        EXPECT_TRUE(FileExists(m_dir + "\\TavUnInst.exe"));
        RemoveAndExpectNothingLeft();
        if (HasFailure()) return;
    }
}

TEST_F(InterruptedInstall, SecondRunRepairsAndItsRemovalLeavesNothing) {
    ASSERT_TRUE(InstallKilledAfter(100)) << "the install ended before it could be stopped";
    const RunResult repair = RunSetup(m_source, "-s");
    ASSERT_TRUE(repair.finished);
    EXPECT_EQ(repair.exitCode, 0u);
    for (int i = 0; i < kDataFiles; i += 7) {
        EXPECT_EQ(ReadFileText(m_dir + "\\" + DataName(i)), ReadFileText(m_source + "\\" + DataName(i)))
            << DataName(i);
    }
    EXPECT_EQ(CountFiles(m_dir + "\\Data"), kDataFiles);
    EXPECT_FALSE(FolderExists(m_dir + "\\" + "~TavStage"));
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
    RemoveAndExpectNothingLeft();
}

// A re-install of a release with the payload over one without it, stopped
// part-way: the earlier release's file that the new one drops, the new
// payload placed so far and everything else go with the removal.
TEST_F(InterruptedInstall, UpgradeStoppedPartWayLeavesNothingAfterTheRemoval) {
    const std::string earlier = CopyRelease("C:\\earlier");
    WriteFileText(earlier + "\\extra.dat", "only in the earlier release");
    WriteFileText(earlier + "\\TavUnInst.log", ReadFileText(earlier + "\\TavUnInst.log") + "File Copy: extra.dat\r\n");
    ASSERT_EQ(RunSetup(earlier, "-s").exitCode, 0u);
    ASSERT_TRUE(FileExists(m_dir + "\\extra.dat"));

    ASSERT_TRUE(InstallKilledAfter(100)) << "the install ended before it could be stopped";
    RemoveAndExpectNothingLeft();
}

}  // namespace
