// What deployment tools rely on: the run log of "-log FILE" (installer,
// uninstaller and its temporary copy in one file), and the removal with
// "-wait" that is finished when the uninstaller's process ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser.h"
#include "expected.h"
#include "installation.h"
#include "platform/handles.h"
#include "process_probe.h"
#include "release_copy_test.h"
#include "sandbox.h"
#include "uninstall_run.h"

using namespace testing_support;

namespace {

// "yyyy-mm-dd hh:mm:ss.mmm [pid] " at the start of every line.
bool Stamped(const std::string& line) {
    const char* shape = "dddd-dd-dd dd:dd:dd.ddd [";
    if (line.size() < strlen(shape)) return false;
    for (size_t i = 0; shape[i] != '\0'; ++i) {
        if (shape[i] == 'd' ? !isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i])
            return false;
    }
    return line.find("] ", strlen(shape)) != std::string::npos;
}

// The text after the stamp, and the process id in it.
std::string Text(const std::string& line) { return line.substr(line.find("] ") + 2); }
std::string Pid(const std::string& line) {
    const size_t open = line.find('[');
    return line.substr(open + 1, line.find(']') - open - 1);
}

// Index of the first line at or after from whose text starts with prefix
// and holds part; -1 when none does.
int FindLine(const std::vector<std::string>& lines, const std::string& prefix,
             const std::string& part = "", int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        const std::string text = Text(lines[i]);
        if (text.rfind(prefix, 0) == 0 && text.find(part) != std::string::npos) return i;
    }
    return -1;
}

class Deployment : public ReleaseCopyTest {
protected:
    void SetUp() override {
        ReleaseCopyTest::SetUp();
        CreateDirectoryA(logs.c_str(), nullptr);
    }

    const std::string logs = "C:\\logs";
};

TEST_F(Deployment, InstallLogsEveryKindOfEntryOutcome) {
    const std::string log = logs + "\\setup run.log";
    // A fresh install: every entry copied.
    RunResult first = RunSetup(source, "-log \"" + log + "\" -s");
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.exitCode, 0u);
    const std::vector<std::string> fresh = ReadLines(log);
    ASSERT_FALSE(fresh.empty());

    // A second release over it: a library the system has, a file that is
    // missing, a running Tavlo6.exe (moved aside), a readme.txt held so
    // that it can't be moved (swapped at the restart), the rest replaced.
    WriteFileText(source + "\\TavUnInst.log", ReadFileText(source + "\\TavUnInst.log") +
                                                  "File Copy ind: version.dll\r\nFile Copy: missing.txt\r\n");
    // Its changed files; the others hold the same bytes and are left.
    ASSERT_TRUE(CopyFileA((VariantsDir() + "\\6.0.2.0\\Tavlo6.exe").c_str(), (source + "\\Tavlo6.exe").c_str(),
                          FALSE));
    WriteFileText(source + "\\readme.txt", "readme of the second release");
    WriteFileText(source + "\\Tavlo6Man.chm", "help of the second release");
    platform::Module image(
        LoadLibraryExA((dir + "\\Tavlo6.exe").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    ASSERT_TRUE(image.valid());
    platform::KernelHandle held(CreateFileA((dir + "\\readme.txt").c_str(), GENERIC_READ,
                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.valid());
    // "-log" between the other switches; its file name is no switch.
    RunResult second = RunSetup(source, "-s -log \"" + log + "\"");
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 1603u);

    const std::vector<std::string> lines = ReadLines(log);
    ASSERT_GT(lines.size(), fresh.size());
    // Appended: the first run's lines are still there, first.
    EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), lines.begin()));
    for (const std::string& line : lines) EXPECT_TRUE(Stamped(line)) << line;

    const struct {
        bool firstRun;
        std::string prefix;
        std::string part;
    } expectations[] = {
        {true, "Tavelon 6 setup program, version ", "6.0.1.0"},
        {true, "command line: ", "-log"},
        {true, "role: installer; ", "64-bit Windows"},
        {true, "fresh install of version 6.00.01.00", ""},
        {true, "install folder " + dir, "for all users"},
        {true, "entry \"File Copy: Tavlo6.exe\"", ""},
        {true, "  copied ", dir + "\\Tavlo6.exe"},
        {true, "entry \"Make Dir: Samples\"", ""},
        {true, "  made folder " + dir + "\\Samples", ""},
        {true, "made the program group folder ", "Tavelon 6"},
        {true, "shortcut saved: ", "Uninstall Tavelon 6.lnk"},
        {true, "loaded ole32.dll from the system folder, at its first use", ""},
        {true, "registry value written: HKLM\\SOFTWARE\\Orvane\\Tavelon 6\\Path = ", dir},
        {true, "registry value written: HKLM\\", "EstimatedSize = "},
        {true, "exit code 0: success", ""},
        {false, "re-install of version 6.00.02.00", ""},
        {false, "shortcut kept, as it already is: ", "Uninstall Tavelon 6.lnk"},
        {false, "  " + dir + "\\HomePage.url holds the same bytes already", ""},
        {false, "  moved the file in use aside to " + dir + "\\Tavlo6.exe.old", ""},
        {false, "deletion at the next start of Windows registered: " + dir + "\\Tavlo6.exe.old", ""},
        {false, "  wrote " + dir + "\\readme.txt.new", ""},
        {false, "rename at the next start of Windows registered: ", "readme.txt.new"},
        {false, "  replaced " + dir + "\\Tavlo6Man.chm", ""},
        {false, "entry \"File Copy ind: version.dll\"", ""},
        {false, "  skipped: the system folder holds this library", ""},
        {false, "  FAILED missing.txt: not found in " + source, ""},
        {false, "  entry FAILED", ""},
        {false, "exit code 1603: failed", ""},
    };
    for (const auto& e : expectations) {
        SCOPED_TRACE(e.prefix + " ... " + e.part);
        const int at = FindLine(lines, e.prefix, e.part, e.firstRun ? 0 : static_cast<int>(fresh.size()));
        EXPECT_GE(at, 0);
        if (e.firstRun) {
            EXPECT_LT(at, static_cast<int>(fresh.size()));
        }
    }
    // Its shortcuts as they would be made, the silent re-install has no use
    // for the window, COM and shell libraries, and doesn't load them.
    EXPECT_EQ(FindLine(lines, "loaded ", "", static_cast<int>(fresh.size())), -1);
    // The failed entry is the one of missing.txt, right after its line.
    const int missing = FindLine(lines, "entry \"File Copy: missing.txt\"");
    ASSERT_GE(missing, 0);
    EXPECT_EQ(FindLine(lines, "  entry FAILED", "", missing), missing + 2);
}

TEST_F(Deployment, RemovalLogsUninstallerAndCopyInOneFile) {
    ASSERT_EQ(RunSetup(source, "-s").exitCode, 0u);
    // A relative log path, taken from the uninstaller's current folder; the
    // copy runs elsewhere and must get it in full.
    UninstallRun run = RunUninstaller("\"" + dir + "\\TavUnInst.exe\" -s -log removal.log", logs, {});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.uninstallerExit, 0u);
    EXPECT_EQ(run.copyExit, 0u);
    EXPECT_EQ(run.copyCommandLine, run.copyPath + " -delself \"" + dir + "\\TavUnInst.exe\" -s -log " +
                                       logs + "\\removal.log");

    const std::vector<std::string> lines = ReadLines(logs + "\\removal.log");
    for (const std::string& line : lines) EXPECT_TRUE(Stamped(line)) << line;
    const int uninstaller = FindLine(lines, "role: uninstaller");
    const int handOver = FindLine(lines, "exit code 0: handed over to the temporary copy");
    const int copy = FindLine(lines, "role: self-deleting copy");
    ASSERT_GE(uninstaller, 0);
    ASSERT_GE(handOver, 0);
    ASSERT_GE(copy, 0);
    EXPECT_NE(Pid(lines[uninstaller]), Pid(lines[copy]));
    EXPECT_EQ(Pid(lines[uninstaller]), Pid(lines[handOver]));
    const struct {
        std::string prefix;
        std::string part;
    } copyLines[] = {
        {"deletion at the next start of Windows registered: ", run.copyPath},
        {"deleted the uninstaller " + dir + "\\TavUnInst.exe", ""},
        {"registry key deleted: HKLM\\SOFTWARE\\Orvane\\Tavelon 6", ""},
        {"registry key deleted: HKLM\\" + std::string(expected::kUninstallKey), ""},
        {"deleted shortcut ", "Uninstall Tavelon 6.lnk"},
        {"deleted " + dir + "\\Tavlo6.exe", ""},
        {"removed folder " + dir + "\\Samples", ""},
        {"exit code 0: success", ""},
    };
    for (const auto& e : copyLines) {
        SCOPED_TRACE(e.prefix);
        const int at = FindLine(lines, e.prefix, e.part, copy);
        ASSERT_GE(at, 0);
        EXPECT_EQ(Pid(lines[at]), Pid(lines[copy]));
    }
}

TEST_F(Deployment, LogThatCantBeWrittenChangesNothing) {
    const struct {
        const char* note;
        std::string args;
    } cases[] = {
        {"a folder that doesn't exist", "-s -log C:\\no-such-folder\\run.log"},
        {"a folder's name", "-s -log C:\\logs"},
        {"an invalid name", "-s -log \"C:\\logs\\a|b.log\""},
        {"-log with nothing after it", "-s -log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        DeleteTree(dir);
        DeleteRegTree(HKEY_LOCAL_MACHINE, expected::kProductKey);
        RunResult r = RunSetup(source, c.args);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0u);
        EXPECT_TRUE(r.dialogs.empty());
        EXPECT_EQ(ListFolder(dir),
                  (std::vector<std::string>{"HomePage.url", "License.txt", "Samples", "TavUnInst.exe",
                                            "TavUnInst.log", "Tavlo6.exe", "Tavlo6Man.chm", "readme.txt"}));
        EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kProductKey, "Path"), dir);
    }
    EXPECT_TRUE(ListFolder(logs).empty());
    EXPECT_FALSE(FolderExists("C:\\no-such-folder"));
}

// The copy of a waiting removal, found among the prefix's processes.
platform::KernelHandle FindCopy(const std::string& tempFolder) {
    for (const std::string& name : TempCopies(tempFolder))
        for (DWORD id : FindProcessesByExeName(name.substr(name.find_last_of('\\') + 1)))
            if (HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id))
                return platform::KernelHandle(h);
    return platform::KernelHandle();
}

TEST_F(Deployment, WaitingRemovalIsDoneWhenTheUninstallerEnds) {
    ASSERT_EQ(RunSetup(source, "-s").exitCode, 0u);
    std::vector<std::string> links;
    for (const std::string& line : ReadLines(dir + "\\TavUnInst.log"))
        if (line.rfind("Shell Link: ", 0) == 0) links.push_back(line.substr(12));
    ASSERT_EQ(links.size(), 5u);

    platform::KernelHandle uninstaller = StartProgram("\"" + dir + "\\TavUnInst.exe\" -s -wait");
    ASSERT_TRUE(uninstaller.valid());
    // The copy is found while the uninstaller waits for it.
    platform::KernelHandle copy;
    for (int i = 0; i < 600 && !copy; ++i) {
        copy = FindCopy(TempPath());
        if (!copy) Sleep(50);
    }
    ASSERT_EQ(WaitForSingleObject(uninstaller.get(), 120000), WAIT_OBJECT_0);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(uninstaller.get(), &code);
    EXPECT_EQ(code, 0u);

    // At once, before the copy is done with the uninstaller's own file.
    for (const char* key : {expected::kProductKey, expected::kUninstallKey, expected::kAppPathKey})
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, key)) << key;
    for (const std::string& link : links) EXPECT_FALSE(FileExists(link)) << link;
    for (const std::string& name : ListFolder(dir)) EXPECT_EQ(name, "TavUnInst.exe");

    // Then the copy deletes the uninstaller and the emptied folder.
    ASSERT_TRUE(copy.valid());
    ASSERT_EQ(WaitForSingleObject(copy.get(), 120000), WAIT_OBJECT_0);
    GetExitCodeProcess(copy.get(), &code);
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(FolderExists(dir));
}

TEST_F(Deployment, ReinstallWaitingForTheRestartDoesNotStartTheProduct) {
    ASSERT_EQ(RunSetup(source, "-s").exitCode, 0u);
    WriteFileText(source + "\\readme.txt", "readme of the new release");
    // readme.txt held so that it can't even be moved: swapped at the restart.
    platform::KernelHandle held(CreateFileA((dir + "\\readme.txt").c_str(), GENERIC_READ,
                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.valid());

    RunResult r = RunSetup(source, "-s -runafter");

    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 3010u);
    // The product would run with the old readme beside the new files.
    Sleep(2000);
    EXPECT_TRUE(FindProcessesByExeName("Tavlo6.exe").empty());
}

}  // namespace
