// A person's own installation ("-currentuser"): the real setup.exe installs
// the sample release into the person's programs folder, registers it under
// HKEY_CURRENT_USER alone, re-installs it and its uninstaller removes it,
// none of it writing anything under HKEY_LOCAL_MACHINE; what was in use
// waits for the person's next sign-in, not for the next start of Windows.
// Runs for all users started without administrator rights go through the
// test build's seams (Wine gives every process an elevated token): one run
// started elevated with the person's choices, or a declined prompt.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "bundles.h"
#include "expected.h"
#include "installation.h"
#include "platform/handles.h"
#include "prefix_snapshot.h"
#include "sandbox.h"
#include "uninstall_run.h"

using namespace testing_support;

namespace {

const char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char kLog[] = "C:\\src\\run.log";

std::string Hkcu(const char* key, const char* value) { return RegValue(HKEY_CURRENT_USER, key, value); }

// The RunOnce values of HKEY_CURRENT_USER: name and command.
std::vector<std::pair<std::string, std::string>> SignInCommands() {
    std::vector<std::pair<std::string, std::string>> commands;
    platform::RegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunOnceKey, 0, KEY_READ, key.receive()) != ERROR_SUCCESS)
        return commands;
    for (DWORD i = 0;; ++i) {
        char name[256];
        char data[1024];
        DWORD nameSize = sizeof name;
        DWORD dataSize = sizeof data - 1;
        DWORD type = 0;
        if (RegEnumValueA(key.get(), i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data),
                          &dataSize) != ERROR_SUCCESS)
            break;
        data[dataSize] = '\0';
        commands.emplace_back(name, data);
    }
    return commands;
}

// What Windows does at the person's next sign-in with those values: runs
// each command and deletes its value. (Wine's start-up runs none of them.)
// The number of commands run.
size_t SimulateSignIn() {
    const auto commands = SignInCommands();
    for (const auto& c : commands) {
        const RunResult r = RunProgram(c.second);
        EXPECT_TRUE(r.finished) << c.second;
        platform::RegKey key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunOnceKey, 0, KEY_SET_VALUE, key.receive()) == ERROR_SUCCESS)
            RegDeleteValueA(key.get(), c.first.c_str());
    }
    return commands.size();
}

// Windows always has that key; Wine's new prefix hasn't, and the first
// command for the next sign-in makes it.
const std::string kRunOnceMade = std::string("+ HKCU\\") + kRunOnceKey;

// The lines of CompareSnapshots that name HKEY_LOCAL_MACHINE or the
// system's list of delayed operations or WININIT.INI.
std::vector<std::string> MachineChanges(const std::vector<std::string>& changes) {
    std::vector<std::string> machine;
    for (const std::string& line : changes)
        if (line.compare(2, 4, "HKLM") == 0 || line.find("WININIT") != std::string::npos ||
            line.find("wininit") != std::string::npos)
            machine.push_back(line);
    return machine;
}

// The standard output of commandLine.
std::string OutputOf(const std::string& commandLine) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) return std::string();
    platform::KernelHandle reader(read);
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = write;
    start.hStdError = write;
    PROCESS_INFORMATION process = {};
    std::string line = commandLine;
    const BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process);
    CloseHandle(write);
    if (!started) return std::string();
    platform::KernelHandle thread(process.hThread);
    platform::KernelHandle child(process.hProcess);
    std::string output;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n > 0) output.append(buffer, n);
    WaitForSingleObject(child.get(), 30000);
    return output;
}

class PerUserInstall : public ::testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableA("sfxname", nullptr);
        source = CopyRelease("C:\\src");
        dir = PersonsDefaultInstallDir();
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { KillProcesses("Tavlo6.exe"); }

    void UseVariant(const char* variant) {
        ASSERT_TRUE(CopyFileA((VariantsDir() + "\\" + variant + "\\setup.exe").c_str(),
                              (source + "\\setup.exe").c_str(), FALSE));
    }

    // The person's installation as a fresh "-currentuser" run makes it.
    void ExpectRegisteredForThePerson(const char* displayVersion) {
        EXPECT_EQ(Hkcu(expected::kProductKey, "AllUsers"), "A");
        EXPECT_EQ(Hkcu(expected::kProductKey, "Path"), dir);
        EXPECT_EQ(Hkcu(expected::kAppPathKey, ""), dir + "\\Tavlo6.exe");
        EXPECT_EQ(Hkcu(expected::kUninstallKey, "DisplayName"), "Tavelon 6");
        EXPECT_EQ(Hkcu(expected::kUninstallKey, "DisplayVersion"), displayVersion);
        EXPECT_EQ(Hkcu(expected::kUninstallKey, "Publisher"), "Orvane Technology LLC");
        EXPECT_EQ(Hkcu(expected::kUninstallKey, "UninstallString"), "\"" + dir + "\\TavUnInst.exe\"");
        EXPECT_EQ(Hkcu(expected::kUninstallKey, "QuietUninstallString"),
                  "\"" + dir + "\\TavUnInst.exe\" -quiet -wait");
        EXPECT_EQ(Hkcu(expected::kUninstallKey, "InstallLocation"), dir);
        for (const char* key : {expected::kProductKey, expected::kAppPathKey, expected::kUninstallKey})
            EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, key)) << key;
        EXPECT_TRUE(FileExists(ShellFolder("Programs") + "\\Tavelon 6\\Tavelon 6.lnk"));
        EXPECT_TRUE(FileExists(ShellFolder("Programs") + "\\Tavelon 6\\Uninstall Tavelon 6.lnk"));
        EXPECT_TRUE(FileExists(ShellFolder("Desktop") + "\\Tavelon 6.lnk"));
        EXPECT_FALSE(FolderExists(ShellFolder("Common Programs") + "\\Tavelon 6"));
        EXPECT_FALSE(FileExists(ShellFolder("Common Desktop") + "\\Tavelon 6.lnk"));
    }

    std::string source;
    std::string dir;
};

TEST_F(PerUserInstall, InstallUpgradeAndRemovalLeaveNothingUnderHklmNorBehind) {
    const PrefixSnapshot pristine = TakePrefixSnapshot();

    RunResult r = RunSetup(source, std::string("-s -currentuser -log ") + kLog);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u) << ReadFileText(kLog);
    EXPECT_TRUE(r.dialogs.empty());
    EXPECT_EQ(FileVersion(dir + "\\Tavlo6.exe"), "6.0.1.0");
    ExpectRegisteredForThePerson("6.00.01");
    EXPECT_EQ(MachineChanges(CompareSnapshots(pristine, TakePrefixSnapshot())), std::vector<std::string>{});
    // Wine's own list of installed programs reads the person's entries too.
    EXPECT_NE(OutputOf("uninstaller.exe --list").find("Tavelon 6"), std::string::npos);

    // A re-install with a newer release: no switch needed, the person's
    // installation is the one there is.
    ASSERT_TRUE(CopyFileA((VariantsDir() + "\\6.0.2.0\\Tavlo6.exe").c_str(), (source + "\\Tavlo6.exe").c_str(),
                          FALSE));
    r = RunSetup(source, std::string("-s -log ") + kLog);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u) << ReadFileText(kLog);
    EXPECT_EQ(FileVersion(dir + "\\Tavlo6.exe"), "6.0.2.0");
    ExpectRegisteredForThePerson("6.00.02");
    EXPECT_EQ(MachineChanges(CompareSnapshots(pristine, TakePrefixSnapshot())), std::vector<std::string>{});

    UninstallRun run = RunUninstaller("\"" + dir + "\\TavUnInst.exe\" -s", "", {});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.uninstallerExit, 0u);
    EXPECT_EQ(run.copyExit, 0u);
    EXPECT_FALSE(FolderExists(dir));
    for (const char* key : {expected::kProductKey, expected::kMakerKey, expected::kAppPathKey, expected::kUninstallKey})
        EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, key)) << key;
    // The copy's file, and its folder, wait for the next sign-in; no
    // operation waits for the next start of Windows.
    EXPECT_TRUE(FileExists(run.copyPath));
    const std::vector<std::string> removed = CompareSnapshots(pristine, TakePrefixSnapshot());
    EXPECT_EQ(MachineChanges(removed), std::vector<std::string>{});
    EXPECT_GE(SimulateSignIn(), 1u);
    EXPECT_FALSE(FileExists(run.copyPath));
    // The person's programs folder is one of Windows' own (a known folder),
    // which Wine's new prefix lacks until the install makes it: it stays.
    EXPECT_EQ(CompareSnapshots(pristine, TakePrefixSnapshot()),
              (std::vector<std::string>{"+ " + dir.substr(0, dir.rfind('\\')), kRunOnceMade}));
}

// Files in use: the running image is moved aside and the held file gets its
// fresh copy beside it; both are settled at the next sign-in, by commands
// the person may run, with nothing handed to the next start of Windows.
TEST_F(PerUserInstall, FilesInUseWaitForTheNextSignIn) {
    ASSERT_TRUE(RunSetup(source, "-s -currentuser").finished);
    ASSERT_TRUE(FileExists(dir + "\\Tavlo6.exe"));
    const PrefixSnapshot installed = TakePrefixSnapshot();

    ASSERT_TRUE(CopyFileA((VariantsDir() + "\\6.0.2.0\\Tavlo6.exe").c_str(), (source + "\\Tavlo6.exe").c_str(),
                          FALSE));
    WriteFileText(source + "\\readme.txt", "readme of the new release");
    platform::Module image(LoadLibraryExA((dir + "\\Tavlo6.exe").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    ASSERT_TRUE(image.valid());
    platform::KernelHandle held(CreateFileA((dir + "\\readme.txt").c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.valid());

    RunResult r = RunSetup(source, std::string("-s -log ") + kLog);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 3010u) << ReadFileText(kLog);
    EXPECT_TRUE(FileExists(dir + "\\Tavlo6.exe.old"));
    EXPECT_EQ(ReadFileText(dir + "\\readme.txt.new"), "readme of the new release");
    EXPECT_EQ(MachineChanges(CompareSnapshots(installed, TakePrefixSnapshot())), std::vector<std::string>{});
    const auto commands = SignInCommands();
    ASSERT_EQ(commands.size(), 2u) << ReadFileText(kLog);
    for (const auto& c : commands) EXPECT_LT(c.second.size(), 260u) << c.second;

    held.reset();
    image.reset();
    EXPECT_EQ(SimulateSignIn(), 2u);
    EXPECT_FALSE(FileExists(dir + "\\Tavlo6.exe.old"));
    EXPECT_FALSE(FileExists(dir + "\\readme.txt.new"));
    EXPECT_EQ(ReadFileText(dir + "\\readme.txt"), "readme of the new release");
    EXPECT_EQ(FileVersion(dir + "\\Tavlo6.exe"), "6.0.2.0");
}

// With an installation for all users and one of the person's, each run
// takes the one its switch names, the one for all users without a switch,
// and each uninstaller removes its own alone.
TEST_F(PerUserInstall, BothInstallationsEachRunTakesItsOwn) {
    ASSERT_EQ(RunSetup(source, "-s -currentuser").exitCode, 0u);
    ASSERT_EQ(RunSetup(source, std::string("-s -allusers -log ") + kLog).exitCode, 0u);
    const std::string machineDir = DefaultInstallDir();
    ASSERT_TRUE(FileExists(machineDir + "\\Tavlo6.exe")) << ReadFileText(kLog);
    ASSERT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kProductKey, "Path"), machineDir);
    ASSERT_EQ(Hkcu(expected::kProductKey, "Path"), dir);

    ASSERT_TRUE(CopyFileA((VariantsDir() + "\\6.0.2.0\\Tavlo6.exe").c_str(), (source + "\\Tavlo6.exe").c_str(),
                          FALSE));
    const struct {
        const char* switches;
        bool machine;  // the one re-installed
    } cases[] = {{"-s", true}, {"-s -currentuser", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        DeleteFileA(kLog);
        ASSERT_EQ(RunSetup(source, std::string(c.switches) + " -log " + kLog).exitCode, 0u);
        EXPECT_EQ(FileVersion((c.machine ? machineDir : dir) + "\\Tavlo6.exe"), "6.0.2.0");
        EXPECT_NE(ReadFileText(kLog).find(std::string("the ") + (c.machine ? "first" : "second") + " is re-installed"),
                  std::string::npos)
            << ReadFileText(kLog);
    }
    EXPECT_EQ(Hkcu(expected::kUninstallKey, "DisplayVersion"), "6.00.02");
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kUninstallKey, "DisplayVersion"), "6.00.02");

    UninstallRun run = RunUninstaller("\"" + dir + "\\TavUnInst.exe\" -s", "", {});
    EXPECT_EQ(run.copyExit, 0u);
    EXPECT_FALSE(FolderExists(dir));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, expected::kProductKey));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, expected::kUninstallKey));
    EXPECT_TRUE(FileExists(machineDir + "\\Tavlo6.exe"));
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kProductKey, "Path"), machineDir);
    EXPECT_TRUE(FileExists(ShellFolder("Common Programs") + "\\Tavelon 6\\Tavelon 6.lnk"));

    ASSERT_EQ(RunSetup(source, "-s -currentuser").exitCode, 0u);
    run = RunUninstaller("\"" + machineDir + "\\TavUnInst.exe\" -s", "", {});
    EXPECT_EQ(run.copyExit, 0u);
    EXPECT_FALSE(FolderExists(machineDir));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kProductKey));
    EXPECT_EQ(Hkcu(expected::kProductKey, "Path"), dir);
    EXPECT_EQ(Hkcu(expected::kUninstallKey, "DisplayName"), "Tavelon 6");
    EXPECT_TRUE(FileExists(dir + "\\Tavlo6.exe"));
    EXPECT_TRUE(FileExists(ShellFolder("Programs") + "\\Tavelon 6\\Tavelon 6.lnk"));
}

// The silent switches, each from a fresh prefix: which mode, and whether
// and how the run asks for administrator rights.
TEST_F(PerUserInstall, SilentSwitchesAndRights) {
    const struct {
        const char* note;
        const char* variant;  // null: setup.exe as built
        const char* switches;
        DWORD exitCode;
        const char* installedIn;  // "machine", "person" or null for nothing
        size_t runs;              // runs of the program that wrote the log
        const char* logSays;
    } cases[] = {
        {"both modes named", nullptr, "-s -allusers -currentuser", 1639, nullptr, 1,
         "\"-allusers\" and \"-currentuser\" name two install modes"},
        {"both modes in other letter case", nullptr, "-S -CurrentUser -ALLUSERS", 1639, nullptr, 1,
         "name two install modes"},
        {"-s for the person needs no rights", "norights", "-s -currentuser", 0, "person", 1,
         "registered under HKEY_CURRENT_USER"},
        {"-s for all users without rights: one elevated run", "norights", "-s", 0, "machine", 2,
         "asking Windows to start"},
        {"the prompt declined", "declined", "-s", 1602, nullptr, 1,
         "the request for administrator rights was declined"},
        {"-quiet never asks", "norights", "-quiet", 1603, nullptr, 1, "-quiet never asks for them"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        source = CopyRelease("C:\\src");
        if (c.variant != nullptr) UseVariant(c.variant);
        DeleteFileA(kLog);
        const PrefixSnapshot before = TakePrefixSnapshot();

        const RunResult r = RunSetup(source, std::string(c.switches) + " -log " + kLog);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, c.exitCode) << ReadFileText(kLog);
        EXPECT_TRUE(r.dialogs.empty());
        const std::string log = ReadFileText(kLog);
        EXPECT_NE(log.find(c.logSays), std::string::npos) << log;
        const std::vector<std::string> runs = LoggedRuns(kLog);
        ASSERT_EQ(runs.size(), c.runs) << log;
        if (c.runs == 2) {
            // The elevated run: exactly the person's switches, then the
            // log in full and the person's process it reports to.
            const std::string tail = runs[1].substr(runs[1].find("setup.exe\" ") + 11);
            EXPECT_EQ(tail.rfind(std::string(c.switches) + " -log C:\\src\\run.log -elevated ", 0), 0u) << tail;
            EXPECT_NE(log.find("the run with administrator rights ended with 0"), std::string::npos) << log;
        }
        const std::string machine = DefaultInstallDir();
        EXPECT_EQ(FileExists(machine + "\\Tavlo6.exe"), c.installedIn != nullptr && c.installedIn[0] == 'm');
        EXPECT_EQ(FileExists(dir + "\\Tavlo6.exe"), c.installedIn != nullptr && c.installedIn[0] == 'p');
        if (c.installedIn == nullptr) {
            EXPECT_EQ(CompareSnapshots(before, TakePrefixSnapshot()), std::vector<std::string>{});
        }
        // Back to nothing installed for the next case.
        for (const std::string& folder : {machine, dir}) DeleteTree(folder);
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            for (const char* key : {expected::kMakerKey, expected::kAppPathKey, expected::kUninstallKey})
                DeleteRegTree(root, key);
    }
}

}  // namespace

namespace {

// The uninstaller of an installation for all users, started by a person
// without administrator rights: it asks once and the removal is done by one
// run started elevated with the person's switches; declined, nothing
// changes. The person's own installation's uninstaller never asks.
TEST_F(PerUserInstall, RemovalForAllUsersAsksForRightsOnce) {
    const struct {
        const char* variant;
        DWORD exitCode;
        bool removed;
        const char* logSays;
    } cases[] = {
        {"norights", 0, true, "asking Windows to start"},
        {"declined", 1602, false, "the request for administrator rights was declined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        ASSERT_EQ(RunSetup(source, "-s").exitCode, 0u);
        const std::string machineDir = DefaultInstallDir();
        const std::string uninstaller = machineDir + "\\TavUnInst.exe";
        ASSERT_TRUE(CopyFileA((VariantsDir() + "\\" + c.variant + "\\setup.exe").c_str(), uninstaller.c_str(), FALSE));
        DeleteFileA(kLog);
        const PrefixSnapshot before = TakePrefixSnapshot();

        UninstallRun run = RunUninstaller("\"" + uninstaller + "\" -s -log " + kLog, "", {});
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.uninstallerExit, c.exitCode) << ReadFileText(kLog);
        const std::string log = ReadFileText(kLog);
        EXPECT_NE(log.find(c.logSays), std::string::npos) << log;
        const std::vector<std::string> runs = LoggedRuns(kLog);
        if (c.removed) {
            // The person's uninstaller, the elevated one, its temporary copy.
            ASSERT_EQ(runs.size(), 3u) << log;
            EXPECT_NE(runs[1].find("TavUnInst.exe\" -s -log C:\\src\\run.log -elevated "), std::string::npos)
                << runs[1];
            EXPECT_NE(runs[2].find("-delself"), std::string::npos) << runs[2];
            EXPECT_EQ(run.copyExit, 0u);
            EXPECT_FALSE(FolderExists(machineDir));
            EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kProductKey));
        } else {
            ASSERT_EQ(runs.size(), 1u) << log;
            EXPECT_TRUE(run.copyPath.empty()) << run.copyPath;
            EXPECT_EQ(CompareSnapshots(before, TakePrefixSnapshot()), std::vector<std::string>{});
        }
        DeleteTree(machineDir);
        for (const char* key : {expected::kMakerKey, expected::kAppPathKey, expected::kUninstallKey})
            DeleteRegTree(HKEY_LOCAL_MACHINE, key);
    }

    // The person's own: no request at all.
    ASSERT_EQ(RunSetup(source, "-s -currentuser").exitCode, 0u);
    ASSERT_TRUE(CopyFileA((VariantsDir() + "\\declined\\setup.exe").c_str(), (dir + "\\TavUnInst.exe").c_str(), FALSE));
    DeleteFileA(kLog);
    UninstallRun run = RunUninstaller("\"" + dir + "\\TavUnInst.exe\" -s -log " + kLog, "", {});
    EXPECT_EQ(run.uninstallerExit, 0u) << ReadFileText(kLog);
    EXPECT_EQ(run.copyExit, 0u);
    EXPECT_FALSE(FolderExists(dir));
    EXPECT_EQ(ReadFileText(kLog).find("administrator rights"), std::string::npos) << ReadFileText(kLog);
}

}  // namespace

namespace {

// A bundle's setup.exe without rights, installing for all users: the
// program started elevated is the bundle itself, with the person's
// switches, which unpacks its payload again into a folder of its own; the
// elevated setup.exe runs from there, not from the person's unpack folder.
TEST_F(PerUserInstall, BundleForAllUsersWithoutRightsStartsTheBundleElevated) {
    UseVariant("norights");
    CreateDirectoryA("C:\\src\\downloads", nullptr);
    const std::string bundle = "C:\\src\\downloads\\Tavelon6.exe";
    ASSERT_TRUE(MakeBundle(source, bundle));
    RunOptions options;
    options.timeoutMs = 170000;
    const RunResult r = RunProgram("\"" + bundle + "\" -s -log " + kLog, options);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u) << ReadFileText(kLog);
    EXPECT_TRUE(FileExists(DefaultInstallDir() + "\\Tavlo6.exe"));
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kProductKey, "AllUsers"), "B");
    const std::string log = ReadFileText(kLog);
    EXPECT_NE(log.find("asking Windows to start " + bundle + " -s -log C:\\src\\run.log -elevated "),
              std::string::npos)
        << log;
    // The person's setup.exe and the elevated one, each from its own
    // loader's folder.
    std::vector<std::string> setups;
    for (const std::string& run : LoggedRuns(kLog))
        if (run.find("setup.exe\"") != std::string::npos) setups.push_back(run.substr(0, run.find("setup.exe\"")));
    ASSERT_EQ(setups.size(), 2u) << log;
    EXPECT_NE(setups[0], setups[1]);
    EXPECT_EQ(UnpackFoldersInTemp(), "");
}

}  // namespace
