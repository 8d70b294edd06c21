// The real uninstaller against an installation that the test lays out as
// the installer would: the hand-over to the temporary copy, and what that
// copy removes and leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "expected.h"
#include "platform/handles.h"
#include "process_runner.h"
#include "sandbox.h"
#include "uninstall_run.h"

using namespace testing_support;

namespace {

const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kUserShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const char kFileExtsJpg[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.jpg";
const char kViewerApp[] = "C:\\Viewers\\PicView.exe \"%1\"";


// What placing the release's manifest leaves in the install folder: the
// file in the release, and its name in the install folder.
struct Placed {
    const char* source;
    const char* target;
};
const Placed kPlaced[] = {
    {"Tavlo6.exe", "Tavlo6.exe"},
    {"TavUnInst.exe", "TavUnInst.exe"},
    {"Tavlo6Man.chm", "Tavlo6Man.chm"},
    {"readme.txt", "readme.txt"},
    {"HomePage.url", "HomePage.url"},
    {"agreement.txt", "License.txt"},
    {"Samples\\Harbour.tvs", "Samples\\Harbour.tvs"},
    {"Samples\\Sunset.tvs", "Samples\\Sunset.tvs"},
};

class Uninstall : public ::testing::Test {
protected:
    std::string m_install;
    std::string m_uninstaller;
    std::string m_programs;
    std::string m_group;
    std::vector<std::string> m_links;
    std::string m_sweptLink;

    void SetUp() override {
        const std::string programFiles =
            RegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
        m_install = programFiles + "\\Tavelon 6";
        ASSERT_NE(programFiles.find(' '), std::string::npos) << programFiles;
        m_uninstaller = m_install + "\\TavUnInst.exe";

        ASSERT_TRUE(CreateDirectoryA(m_install.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((m_install + "\\Samples").c_str(), nullptr));
        for (const Placed& p : kPlaced)
            ASSERT_TRUE(CopyFileA((ReleaseDir() + "\\" + p.source).c_str(),
                                  (m_install + "\\" + p.target).c_str(), FALSE)) << p.source;

        // A nested group, so that the removal climbs above the logged folder;
        // another program's shortcut keeps the programs folder itself.
        m_programs = RegValue(HKEY_CURRENT_USER, kShellFolders, "Programs");
        // The prefix's own desktop is a link to the Linux home folder, which
        // every prefix shares: give this one a desktop inside its C: drive.
        char profile[MAX_PATH] = {0};
        ASSERT_GT(GetEnvironmentVariableA("USERPROFILE", profile, sizeof profile), 0u);
        const std::string desktop = std::string(profile) + "\\Test Desktop";
        ASSERT_TRUE(CreateDirectoryA(desktop.c_str(), nullptr)) << desktop;
        RegSet(HKEY_CURRENT_USER, kShellFolders, "Desktop", desktop);
        // The shell rewrites Shell Folders from User Shell Folders (Wine does
        // so when the removal notifies it of the changed associations): set
        // both, so that the desktop stays this one for the whole run.
        RegSet(HKEY_CURRENT_USER, kUserShellFolders, "Desktop", desktop);
        const std::string commonDesktop = RegValue(HKEY_LOCAL_MACHINE, kShellFolders, "Common Desktop");
        ASSERT_FALSE(m_programs.empty() || desktop.empty() || commonDesktop.empty());
        m_group = m_programs + "\\Orvane Apps\\Tavelon Suite";
        CreateDirectoryA(m_programs.c_str(), nullptr);
        ASSERT_TRUE(CreateDirectoryA((m_programs + "\\Orvane Apps").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(m_group.c_str(), nullptr));
        WriteFileText(m_programs + "\\Other App.lnk", "another program's shortcut");
        for (const char* name : {"Tavelon 6", "Tavelon 6 Help", "Read about Tavelon 6", "Uninstall Tavelon 6"})
            m_links.push_back(m_group + "\\" + name + ".lnk");
        m_links.push_back(desktop + "\\Tavelon 6.lnk");
        for (const std::string& link : m_links) WriteFileText(link, "shortcut");
        // Not logged: only the sweep of the default names finds it.
        m_sweptLink = commonDesktop + "\\Tavelon 6.lnk";
        WriteFileText(m_sweptLink, "shortcut");

        // The install log: the manifest, the writer's empty line, the group
        // and the shortcuts.
        std::string log = ReadFileText(ReleaseDir() + "\\TavUnInst.log");
        ASSERT_FALSE(log.empty());
        log += "\r\nMade Dir: " + m_group + "\r\n";
        for (const std::string& link : m_links) log += "Shell Link: " + link + "\r\n";
        WriteFileText(m_install + "\\TavUnInst.log", log);

        RegSet(HKEY_LOCAL_MACHINE, expected::kProductKey, "AllUsers", "A");
        RegSet(HKEY_LOCAL_MACHINE, expected::kProductKey, "Path", m_install);
        RegSet(HKEY_LOCAL_MACHINE, expected::kAppPathKey, "", m_install + "\\Tavlo6.exe");
        RegSet(HKEY_LOCAL_MACHINE, expected::kUninstallKey, "Contact", "Support");
        RegSet(HKEY_LOCAL_MACHINE, expected::kUninstallKey, "DisplayName", "Tavelon 6");
        RegSet(HKEY_LOCAL_MACHINE, expected::kUninstallKey, "DisplayVersion", "6.00.01");
        RegSet(HKEY_LOCAL_MACHINE, expected::kUninstallKey, "Publisher", "Orvane Technology LLC");
        RegSet(HKEY_LOCAL_MACHINE, expected::kUninstallKey, "UninstallString", m_uninstaller);
        RegSet(HKEY_LOCAL_MACHINE, expected::kUninstallKey, "URLInfoAbout", "http://www.orvane.example");
        // What the product itself keeps: its settings and an image type.
        RegSet(HKEY_CURRENT_USER, std::string(expected::kProductKey) + "\\Settings\\Window", "Left", "10");
        RegSet(HKEY_CURRENT_USER, kFileExtsJpg, "Application", m_install + "\\Tavlo6.exe \"%1\"");
        RegSet(HKEY_CURRENT_USER, kFileExtsJpg, "TavloOld", kViewerApp);
    }

    // Started in the install folder, which the copy then inherits as its
    // current folder and has to leave before removing it.
    UninstallRun UninstallWith(const std::string& arguments, std::vector<int> answers) {
        UninstallRun run = RunUninstaller("\"" + m_uninstaller + "\"" + arguments, m_install, std::move(answers));
        EXPECT_TRUE(run.started) << "the uninstaller didn't start";
        return run;
    }

    void ExpectInstallationRemoved() {
        for (const Placed& p : kPlaced) EXPECT_FALSE(FileExists(m_install + "\\" + p.target)) << p.target;
        EXPECT_FALSE(FolderExists(m_install + "\\Samples"));
        EXPECT_FALSE(FileExists(m_install + "\\TavUnInst.log"));
        for (const std::string& link : m_links) EXPECT_FALSE(FileExists(link)) << link;
        EXPECT_FALSE(FileExists(m_sweptLink));
        EXPECT_FALSE(FolderExists(m_group));
        EXPECT_FALSE(FolderExists(m_programs + "\\Orvane Apps"));
        EXPECT_TRUE(FileExists(m_programs + "\\Other App.lnk"));

        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kProductKey));
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kMakerKey));
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kAppPathKey));
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
        EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, expected::kProductKey));
        bool formerKept = true;
        EXPECT_EQ(RegValue(HKEY_CURRENT_USER, kFileExtsJpg, "Application"), kViewerApp);
        RegValue(HKEY_CURRENT_USER, kFileExtsJpg, "TavloOld", &formerKept);
        EXPECT_FALSE(formerKept);
    }
};

TEST_F(Uninstall, SilentHandsOverToTheCopyWhichRemovesEverythingLogged) {
    UninstallRun run = UninstallWith(" -s", {});
    ExpectCompleteRun(run, m_uninstaller, true);

    ExpectInstallationRemoved();
    EXPECT_FALSE(FolderExists(m_install));

    // The copy's file waits for the next start of Windows.
    EXPECT_TRUE(FileExists(run.copyPath));
    SimulateRestart();
    EXPECT_FALSE(FileExists(run.copyPath));
}

TEST_F(Uninstall, InteractiveAsksThenReportsCompletion) {
    UninstallRun run = UninstallWith("", {IDYES, IDOK});
    ExpectCompleteRun(run, m_uninstaller, false);

    ExpectInstallationRemoved();
    EXPECT_FALSE(FolderExists(m_install));
}

TEST_F(Uninstall, FilesNoLogNamesKeepTheFolder) {
    // The older log is replayed as well, but nothing names it.
    const std::string legacyLink = m_programs + "\\Tavelon 5.lnk";
    WriteFileText(legacyLink, "shortcut");
    WriteFileText(m_install + "\\Legacy.txt", "old release");
    WriteFileText(m_install + "\\install.log", "File Copy: Legacy.txt\r\nShell Link: " + legacyLink + "\r\n");
    WriteFileText(m_install + "\\MyPicture.tvs", "made by the product");

    UninstallRun run = UninstallWith(" -s", {});
    EXPECT_EQ(run.copyExit, 0u);

    ExpectInstallationRemoved();
    EXPECT_FALSE(FileExists(legacyLink));
    EXPECT_FALSE(FileExists(m_install + "\\Legacy.txt"));
    EXPECT_EQ(ListFolder(m_install), (std::vector<std::string>{"MyPicture.tvs", "install.log"}));
}

TEST_F(Uninstall, TemporaryFolderWithASpaceIsQuoted) {
    const std::string temp = "C:\\Temp Files";
    ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
    // The uninstaller inherits this environment, and GetTempPathA reads TMP first.
    SetEnvironmentVariableA("TMP", temp.c_str());
    SetEnvironmentVariableA("TEMP", temp.c_str());

    UninstallRun run = UninstallWith(" -s", {});

    ASSERT_EQ(run.copyPath.rfind(temp + "\\tav", 0), 0u) << run.copyPath;
    EXPECT_EQ(run.copyCommandLine, "\"" + run.copyPath + "\" -delself \"" + m_uninstaller + "\" -s");
    EXPECT_EQ(run.copyExit, 0u);
    ExpectInstallationRemoved();
    EXPECT_FALSE(FolderExists(m_install));
}

TEST_F(Uninstall, TemporaryFolderTooLongForATemporaryNameStartsNothing) {
    // 250 characters: a folder that a path buffer holds, but a name made in
    // it would not fit.
    std::string temp = "C:\\Long Temp";
    ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
    while (temp.size() < 250) {
        temp += "\\" + std::string(std::min<size_t>(60, 249 - temp.size()), 'd');
        ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr)) << temp.size();
    }
    ASSERT_EQ(temp.size(), 250u);
    SetEnvironmentVariableA("TMP", temp.c_str());
    SetEnvironmentVariableA("TEMP", temp.c_str());

    RunResult r = RunProgram("\"" + m_uninstaller + "\" -s");

    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1603u) << "no hand-over";
    EXPECT_TRUE(ListFolder(temp).empty());
    EXPECT_TRUE(FileExists(m_uninstaller));
    EXPECT_TRUE(FileExists(m_install + "\\TavUnInst.log"));
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
}

// The uninstaller run under the test as its debugger, which is told of each
// new process before any of its code runs: the copy is ended right there.
// Its file still goes at the next restart, since the uninstaller
// registered its deletion as it wrote it. Returns the copy's path; empty
// when none was started.
std::string UninstallEndingTheCopyAtOnce(const std::string& uninstaller, const std::string& folder,
                                         DWORD* uninstallerExit, const char* arguments = " -s") {
    const std::set<std::string> earlier = TempCopies(TempPath());
    std::string commandLine = "\"" + uninstaller + "\"" + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, DEBUG_PROCESS, nullptr,
                        folder.c_str(), &startup, &info)) {
        ADD_FAILURE() << "the uninstaller didn't start: " << GetLastError();
        return std::string();
    }
    platform::KernelHandle process(info.hProcess);
    platform::KernelHandle thread(info.hThread);
    int running = 0;
    bool copyEnded = false;
    DEBUG_EVENT event;
    while (WaitForDebugEvent(&event, 60000)) {
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            ++running;
            if (event.u.CreateProcessInfo.hFile != nullptr) CloseHandle(event.u.CreateProcessInfo.hFile);
            if (event.dwProcessId != info.dwProcessId) {
                copyEnded = TerminateProcess(event.u.CreateProcessInfo.hProcess, 99) != FALSE;
            }
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile != nullptr) CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT:
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            --running;
            if (event.dwProcessId == info.dwProcessId) *uninstallerExit = event.u.ExitProcess.dwExitCode;
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (running == 0) break;
    }
    EXPECT_EQ(running, 0) << "a debugged process didn't end";
    EXPECT_TRUE(copyEnded) << "no copy was started";
    for (const std::string& name : TempCopies(TempPath()))
        if (earlier.count(name) == 0) return TempPath() + name;
    return std::string();
}

TEST_F(Uninstall, CopyEndedBeforeItRunsAnythingGoesAtTheNextRestart) {
    DWORD uninstallerExit = STILL_ACTIVE;
    const std::string copy = UninstallEndingTheCopyAtOnce(m_uninstaller, m_install, &uninstallerExit);
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(uninstallerExit, 0u) << "handed over";

    // Nothing was removed, the copy stays until the next start of Windows.
    EXPECT_TRUE(FileExists(m_uninstaller));
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
    EXPECT_TRUE(FileExists(copy));
    const std::string folder = copy.substr(0, copy.find_last_of('\\'));
    EXPECT_EQ(PendingFileOperations(), (std::vector<std::string>{"\\??\\" + copy, "", "\\??\\" + folder, ""}));
    SimulateRestart();
    EXPECT_FALSE(FileExists(copy));
    EXPECT_FALSE(FolderExists(folder));
}

TEST_F(Uninstall, WaitingUninstallerGivesTheCopysUnknownEndAsFailure) {
    // The copy ended from outside (here with 99; a kill from the task
    // manager gives 1) says nothing of the removal.
    DWORD uninstallerExit = STILL_ACTIVE;
    const std::string copy = UninstallEndingTheCopyAtOnce(m_uninstaller, m_install, &uninstallerExit, " -s -wait");
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(uninstallerExit, 1603u);
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
}

TEST_F(Uninstall, RemovalThatLeavesTheEntryIsNotReportedComplete) {
    // A subkey nobody knows keeps the uninstall entry (its deletion fails).
    RegSet(HKEY_LOCAL_MACHINE, std::string(expected::kUninstallKey) + "\\Extra", "x", "y");

    UninstallRun run = UninstallWith("", {IDYES, IDOK});

    ASSERT_EQ(run.dialogs.size(), 2u);
    EXPECT_EQ(run.dialogs[1].text, expected::kNotUninstalled);
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
    EXPECT_FALSE(FileExists(m_install + "\\Tavlo6.exe"));
}

}  // namespace
