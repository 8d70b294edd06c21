// The removal runs with administrator rights, beside processes of people
// who have fewer: what they can write (their own Shell Folders values,
// folders below the install folder, named objects, the log path on the
// command line) must not lead it to delete elsewhere or to report a removal
// that isn't done. Linux links stand in for junctions (linux_link.h).
#include <gtest/gtest.h>

#include <windows.h>

#include <set>

#include <string>
#include <vector>

#include "expected.h"
#include "installation.h"
#include "linux_link.h"
#include "platform/handles.h"
#include "process_probe.h"
#include "sandbox.h"
#include "uninstall_run.h"

using namespace testing_support;

namespace {

const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

class RemovalTrust : public ::testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableA("sfxname", nullptr);
        source = CopyRelease("C:\\src");
        dir = DefaultInstallDir();
        ASSERT_EQ(RunSetup(source, "-s").exitCode, 0u);
        uninstaller = dir + "\\TavUnInst.exe";
        // Someone else's files, which links below lead to.
        ASSERT_TRUE(CreateDirectoryA(victim.c_str(), nullptr));
        for (const char* name : {"report.docx", "Tavelon 6.lnk", "Harbour.tvs"})
            WriteFileText(victim + "\\" + name, "not the product's");
    }
    void TearDown() override { KillProcesses("Tavlo6.exe"); }

    void ExpectVictimUntouched() {
        EXPECT_EQ(ListFolder(victim),
                  (std::vector<std::string>{"Harbour.tvs", "Tavelon 6.lnk", "report.docx"}));
    }

    // Runs commandLine and waits for the uninstaller, then for its copy.
    DWORD RemoveWaiting(const std::string& arguments) {
        UninstallRun run = RunUninstaller("\"" + uninstaller + "\"" + arguments, "C:\\", {});
        EXPECT_TRUE(run.started);
        EXPECT_FALSE(run.copyPath.empty()) << "no copy ran";
        return run.uninstallerExit;
    }

    std::string source;
    std::string dir;
    std::string uninstaller;
    const std::string victim = "C:\\victim";
};

TEST_F(RemovalTrust, ProgramsValueLeadingThroughALinkDeletesNothingThere) {
    // The user's own programs value points at a folder whose "Tavelon 6"
    // is a link to someone else's folder.
    ASSERT_TRUE(CreateDirectoryA("C:\\evil", nullptr));
    ASSERT_TRUE(MakeLinuxLink(victim, "C:\\evil\\Tavelon 6"));
    RegSet(HKEY_CURRENT_USER, kShellFolders, "Programs", "C:\\evil");

    EXPECT_EQ(RemoveWaiting(" -s -wait"), 0u);

    ExpectVictimUntouched();
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
    // (Wine sometimes keeps the deleted uninstaller listed until the copy
    // ends, and the folder with it: only its being empty is checked.)
    EXPECT_TRUE(ListFolder(dir).empty());
    // The product's own group in the real programs folder went all the same.
    EXPECT_FALSE(FolderExists(ShellFolder("Common Programs") + "\\Tavelon 6"));
}

TEST_F(RemovalTrust, SubfolderSwappedForALinkIsNotDeletedThrough) {
    // Whoever may change the install folder puts a link where "Samples" was.
    DeleteTree(dir + "\\Samples");
    ASSERT_TRUE(MakeLinuxLink(victim, dir + "\\Samples"));
    WriteFileText(dir + "\\TavUnInst.log",
                  ReadFileText(dir + "\\TavUnInst.log") + "File Copy: Samples\\report.docx\r\n");

    EXPECT_EQ(RemoveWaiting(" -s -wait"), 0u);

    ExpectVictimUntouched();
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
    EXPECT_FALSE(FileExists(dir + "\\Tavlo6.exe"));
    // The link stays, and with it the install folder.
    EXPECT_EQ(ListFolder(dir), std::vector<std::string>{"Samples"});
}

TEST_F(RemovalTrust, LogPathEndingWithABackslashKeepsTheWait) {
    // A folder given as the log (as a deployment tool may pass it): no log
    // can be written there, and the copy's command line must stay whole.
    ASSERT_TRUE(CreateDirectoryA("C:\\Deploy Logs", nullptr));

    EXPECT_EQ(RemoveWaiting(" -s -wait -log \"C:\\Deploy Logs\\\\\""), 0u);

    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
    EXPECT_FALSE(FileExists(uninstaller));
    EXPECT_FALSE(FolderExists(dir));
    EXPECT_TRUE(ListFolder("C:\\Deploy Logs").empty());
}

TEST_F(RemovalTrust, EventsMadeFirstByAnotherProcessDontEndTheWait) {
    // Another process of the session makes the events a waiting uninstaller
    // would use, already set, before the uninstaller gets to them.
    std::string commandLine = "\"" + uninstaller + "\" -s -wait";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                               nullptr, "C:\\", &startup, &info));
    platform::KernelHandle process(info.hProcess);
    platform::KernelHandle thread(info.hThread);
    std::vector<platform::KernelHandle> planted;
    for (const char* what : {"Done", "Failed"}) {
        const std::string name = "Orvane.Tavelon6.Removal" + std::string(what) + "." +
                                 std::to_string(info.dwProcessId);
        planted.emplace_back(CreateEventA(nullptr, TRUE, what[0] == 'D', name.c_str()));
        ASSERT_TRUE(planted.back().valid());
    }
    ResumeThread(info.hThread);
    ASSERT_EQ(WaitForSingleObject(process.get(), 120000), WAIT_OBJECT_0);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process.get(), &code);

    // When the uninstaller reports success, the removal is done.
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
    EXPECT_FALSE(FileExists(dir + "\\Tavlo6.exe"));
}

TEST_F(RemovalTrust, CopyRunsFromAFolderOfItsOwn) {
    // Every program of the user may write the temporary folder: the copy,
    // which runs with administrator rights, lies in a new folder of its own
    // there, made with rights that let only SYSTEM and the administrators
    // change it. (Wine keeps no security descriptor for files: it reads
    // back one made from the Linux owner and mode, so the rights themselves
    // can't be checked here; on Windows they are the folder's only ones.)
    const std::vector<std::string> listed = ListFolder(TempPath());
    const std::set<std::string> before(listed.begin(), listed.end());
    UninstallRun run = RunUninstaller("\"" + uninstaller + "\" -s", "C:\\", {});
    ASSERT_FALSE(run.copyPath.empty());
    EXPECT_EQ(run.copyExit, 0u);
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));

    const std::string folder = run.copyPath.substr(0, run.copyPath.find_last_of('\\'));
    ASSERT_EQ(folder.rfind(TempPath() + "tav", 0), 0u) << run.copyPath;
    EXPECT_EQ(before.count(folder.substr(TempPath().size())), 0u) << "a folder that was there before";
    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{run.copyPath.substr(folder.size() + 1)});
    // Both go at the next start of Windows, the copy first.
    const std::vector<std::string> pending = PendingFileOperations();
    ASSERT_GE(pending.size(), 4u);
    EXPECT_EQ(pending[0], "\\??\\" + run.copyPath);
    EXPECT_EQ(pending[2], "\\??\\" + folder);
}

}  // namespace
