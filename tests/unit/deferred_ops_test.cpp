// Deletions and renames handed to the next start of Windows, through the
// system's delayed operations and through WININIT.INI when the system
// refuses them. Each test runs in a Wine prefix of its own, so its restart
// touches nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system_calls.h"
#include "sandbox.h"
#include "platform/deferred_ops.h"

using namespace testing_support;

namespace {

std::string WininitPath() {
    char windows[MAX_PATH] = {0};
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\WININIT.INI";
}

// The entries of WININIT.INI's "rename" section, in file order.
std::vector<std::string> RenameSection() {
    std::vector<char> buffer(1 << 20, '\0');
    DWORD n = GetPrivateProfileSectionA("rename", buffer.data(),
                                        static_cast<DWORD>(buffer.size()), "WININIT.INI");
    std::vector<std::string> entries;
    for (const char* p = buffer.data(); p < buffer.data() + n && *p != '\0'; p += strlen(p) + 1)
        entries.push_back(p);
    return entries;
}

BOOL WINAPI RefuseMoveFileEx(LPCWSTR, LPCWSTR, DWORD) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

class DeferredOpsTest : public ::testing::Test {
protected:
    void TearDown() override { platform::Calls().moveFileEx = m_systemMove; }

    // Makes the system's delayed operations fail, as on a Windows without
    // them or for a user without the rights to register them.
    void RefuseSystemOperations() { platform::Calls().moveFileEx = RefuseMoveFileEx; }

    // Registers the replacement of a file in use the way placement does:
    // the deletion of the old file first, then the rename of the new one.
    void ScheduleReplacement() {
        WriteFileText(m_dir / "Tavlo6.exe", "old content");
        WriteFileText(m_dir / "Tavlo6.exe.new", "new content");
        WriteFileText(m_dir / "Tavlo6.exe.old", "moved aside");
        EXPECT_TRUE(DeleteAtRestart(m_dir / "Tavlo6.exe.old"));
        EXPECT_TRUE(DeleteAtRestart(m_dir / "Tavlo6.exe"));
        EXPECT_TRUE(RenameAtRestart(m_dir / "Tavlo6.exe", m_dir / "Tavlo6.exe.new"));
        // Nothing happens before the restart.
        EXPECT_EQ(ListFolder(m_dir.path()),
                  (std::vector<std::string>{"Tavlo6.exe", "Tavlo6.exe.new", "Tavlo6.exe.old"}));
        EXPECT_EQ(ReadFileText(m_dir / "Tavlo6.exe"), "old content");
    }

    void ExpectReplacedAfterRestart() {
        SimulateRestart();
        EXPECT_EQ(ListFolder(m_dir.path()), std::vector<std::string>{"Tavlo6.exe"});
        EXPECT_EQ(ReadFileText(m_dir / "Tavlo6.exe"), "new content");
    }

    TempFolder m_dir;
    const decltype(platform::SystemCalls::moveFileEx) m_systemMove = platform::Calls().moveFileEx;
};

// Each test case runs in a process of its own: RestartOperationsRegistered
// starts false in each.
TEST_F(DeferredOpsTest, SystemOperationsRunAtRestartInRegisteredOrder) {
    ASSERT_FALSE(RestartOperationsRegistered());
    ScheduleReplacement();
    EXPECT_TRUE(RestartOperationsRegistered());
    EXPECT_TRUE(RenameSection().empty()) << "the fallback was not needed";
    ExpectReplacedAfterRestart();
}

TEST_F(DeferredOpsTest, FallbackCreatesTheSectionAndRunsAtRestartInOrder) {
    RefuseSystemOperations();
    ASSERT_FALSE(FileExists(WininitPath()));
    ScheduleReplacement();
    EXPECT_TRUE(RestartOperationsRegistered());
    const std::string base = m_dir.path();
    EXPECT_EQ(RenameSection(), (std::vector<std::string>{
                                   "NUL=" + base + "\\Tavlo6.exe.old",
                                   "NUL=" + base + "\\Tavlo6.exe",
                                   base + "\\Tavlo6.exe=" + base + "\\Tavlo6.exe.new",
                               }));
    ExpectReplacedAfterRestart();
}

TEST_F(DeferredOpsTest, FallbackKeepsEarlierEntriesAndOtherSections) {
    WriteFileText(WininitPath(),
                  "[other]\r\nkey=value\r\n"
                  "[rename]\r\nNUL=C:\\first.tmp\r\nC:\\b.txt=C:\\a.txt\r\n"
                  "[last]\r\nx=1\r\n");
    RefuseSystemOperations();
    EXPECT_TRUE(DeleteAtRestart("C:\\Program Files\\Tavelon 6\\Tavlo6.exe"));
    EXPECT_TRUE(DeleteAtRestart("C:\\Temp\\uni1.tmp"));
    EXPECT_TRUE(RenameAtRestart("C:\\T\\x.dll", "C:\\T\\x.dll.new"));
    EXPECT_EQ(RenameSection(), (std::vector<std::string>{
                                   "NUL=C:\\first.tmp",
                                   "C:\\b.txt=C:\\a.txt",
                                   "NUL=C:\\Program Files\\Tavelon 6\\Tavlo6.exe",
                                   "NUL=C:\\Temp\\uni1.tmp",
                                   "C:\\T\\x.dll=C:\\T\\x.dll.new",
                               }));
    char value[64] = {0};
    GetPrivateProfileStringA("other", "key", "", value, sizeof value, "WININIT.INI");
    EXPECT_STREQ(value, "value");
    GetPrivateProfileStringA("last", "x", "", value, sizeof value, "WININIT.INI");
    EXPECT_STREQ(value, "1");
}

TEST_F(DeferredOpsTest, FallbackKeepsASectionLongerThan16K) {
    // About 24000 bytes of entries: more than a 16384-byte buffer holds.
    std::vector<std::string> entries;
    std::string text = "[rename]\r\n";
    for (int i = 0; i < 400; ++i) {
        char entry[96];
        snprintf(entry, sizeof entry, "NUL=C:\\Program Files\\Tavelon 6\\Samples\\old_file_%04d.tvs", i);
        entries.push_back(entry);
        text += std::string(entry) + "\r\n";
    }
    ASSERT_GT(text.size(), 20000u);
    WriteFileText(WininitPath(), text);
    RefuseSystemOperations();
    EXPECT_TRUE(DeleteAtRestart("C:\\Temp\\uni2.tmp"));
    entries.push_back("NUL=C:\\Temp\\uni2.tmp");
    EXPECT_EQ(RenameSection(), entries);
}

// A path that couldn't be had (one too long for a path buffer reads as
// empty) names no file: nothing is scheduled, and the caller hears so.
TEST_F(DeferredOpsTest, EmptyPathSchedulesNothing) {
    const std::string file = m_dir / "Tavlo6.exe";
    WriteFileText(file, "content");
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "fallback" : "system operations");
        if (refused) RefuseSystemOperations();
        EXPECT_FALSE(DeleteAtRestart(""));
        EXPECT_FALSE(RenameAtRestart("", file));
        EXPECT_FALSE(RenameAtRestart(file, ""));
        EXPECT_TRUE(RenameSection().empty());
    }
    EXPECT_FALSE(RestartOperationsRegistered());
    SimulateRestart();
    EXPECT_EQ(ReadFileText(file), "content");
}

TEST_F(DeferredOpsTest, BothMechanismsFailing) {
    RefuseSystemOperations();
    // A folder in the place of WININIT.INI can't be written as a file.
    ASSERT_TRUE(CreateDirectoryA(WininitPath().c_str(), nullptr));
    EXPECT_FALSE(DeleteAtRestart(m_dir / "Tavlo6.exe"));
    EXPECT_FALSE(RenameAtRestart(m_dir / "Tavlo6.exe", m_dir / "Tavlo6.exe.new"));
    EXPECT_FALSE(RestartOperationsRegistered());
    RemoveDirectoryA(WininitPath().c_str());
}

}  // namespace


namespace {

std::string CommandProcessorPath() {
    char system[MAX_PATH] = {0};
    GetSystemDirectoryA(system, MAX_PATH);
    return std::string(system) + "\\cmd.exe";
}

// The commands for the person's next sign-in: each one whole on its own,
// since Windows runs them in no set order; refused where the command
// processor would read the path otherwise, or where Windows would not run
// the command at all.
TEST(SignInCommands, EachIsWholeOnItsOwnAndUnsafeOrLongOnesAreRefused) {
    TempFolder folder;
    const std::string file = folder / "Tavlo6.exe.old";
    WriteFileText(file, "old");
    const std::string start = "\"" + CommandProcessorPath() + "\" /d /c ";
    const struct {
        const char* note;
        std::string path;
        std::string source;
        std::string command;  // empty: refused
    } cases[] = {
        {"a file, then its folder once empty", file, "",
         start + "del /f /q \"" + file + "\" 2>nul & rd \"" + folder.path() + "\" 2>nul"},
        {"a folder", folder.path(), "", start + "rd \"" + folder.path() + "\""},
        {"a replacement is one move", folder / "readme.txt", folder / "readme.txt.new",
         start + "move /y \"" + (folder / "readme.txt.new") + "\" \"" + (folder / "readme.txt") + "\""},
        {"% would be expanded", folder / "100%PATH%.txt", "", ""},
        {"% in the source", folder / "a.txt", folder / "%TEMP%.new", ""},
        {"no path", "", "", ""},
        {"longer than Windows runs", "C:\\" + std::string(240, 'x') + "\\a.txt", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        const std::string command = SignInCommand(c.path, c.source);
        EXPECT_EQ(command, c.command);
        EXPECT_LT(command.size(), 260u);
    }
    // The folder's part goes first when both wouldn't fit.
    const std::string deep = "C:\\" + std::string(90, 'd') + "\\" + std::string(60, 'f') + ".txt";
    EXPECT_EQ(SignInCommand(deep), start + "del /f /q \"" + deep + "\" 2>nul");
}

// Registered under HKEY_CURRENT_USER's RunOnce key, nothing for the next
// start of Windows (neither the system's list nor WININIT.INI).
TEST(SignInCommands, GoToThePersonsRunOnceKeyAlone) {
    RegistrySandbox registry;
    TempFolder folder;
    const std::string file = folder / "a.txt";
    WriteFileText(file, "x");
    DeferToNextSignIn(true);
    EXPECT_TRUE(DeleteAtRestart(file));
    EXPECT_TRUE(ReplaceAtRestart(folder / "b.txt", folder / "b.txt.new"));
    DeferToNextSignIn(false);
    EXPECT_TRUE(RestartOperationsRegistered());
    EXPECT_FALSE(FileExists(WininitPath()));
    std::vector<std::string> commands;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0,
                            KEY_READ, &key), ERROR_SUCCESS);
    for (DWORD i = 0;; ++i) {
        char name[128];
        char data[512];
        DWORD nameSize = sizeof name;
        DWORD dataSize = sizeof data;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &dataSize) !=
            ERROR_SUCCESS)
            break;
        EXPECT_EQ(std::string(name).rfind("Tavelon 6 clean-up ", 0), 0u) << name;
        commands.push_back(data);
    }
    RegCloseKey(key);
    EXPECT_EQ(commands, (std::vector<std::string>{SignInCommand(file),
                                                  SignInCommand(folder / "b.txt", folder / "b.txt.new")}));
}

}  // namespace
