// Where an earlier installation lies, the default program-files folder, the
// shell folders and the WOW64 state.
#include <gtest/gtest.h>

#include <string>

#include "base/product.h"
#include "base/setup_state.h"
#include "install/install_location.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

// Each test puts known values in place, calls one lookup and compares the exact string or flag it
// gives back. Most of them write to a RegistrySandbox first, so the answer depends on the values
// written and not on the machine. Two go another way: the WOW64 test swaps the probe pointer in
// g_setup and must put the real one back, and the last test reads the prefix's own registry.
// Results are compared to the last character, because a trailing backslash, the letter case or an
// empty value can change the answer.
TEST(PreviousInstallDir, FromPathValueElseApplicationPath) {
    struct Case {
        const char* note;
        const char* path;     // "Path" of the product key; null: not set
        const char* appPath;  // default value of the App Paths key; null: not set
        // Empty when nothing is found. A Path value loses one trailing backslash at most. From App
        // Paths comes the text before the first "\Tavlo6.exe", matched with its letter case:
        // "D:\X\Tavlo6.exe\Tavlo6.exe" gives "D:\X", and "D:\X\TAVLO6.EXE" gives nothing.
        const char* folder;
    } const cases[] = {
        {"no installation", nullptr, nullptr, ""},
        {"Path with trailing backslash", "D:\\Apps\\Tavelon 6\\", nullptr, "D:\\Apps\\Tavelon 6"},
        {"Path without", "D:\\Apps\\Tavelon 6", nullptr, "D:\\Apps\\Tavelon 6"},
        {"only one backslash is dropped", "D:\\Apps\\\\", nullptr, "D:\\Apps\\"},
        {"Path wins over App Paths", "C:\\A", "D:\\X\\Tavlo6.exe", "C:\\A"},
        {"App Paths entry", nullptr, "D:\\X\\Tavlo6.exe", "D:\\X"},
        {"empty Path counts as none", "", "D:\\X\\Tavlo6.exe", "D:\\X"},
        {"App Paths in other letter case", nullptr, "D:\\X\\TAVLO6.EXE", ""},
        {"App Paths naming another file", nullptr, "D:\\X\\Other.exe", ""},
        {"text before the first match", nullptr, "D:\\X\\Tavlo6.exe\\Tavlo6.exe", "D:\\X"},
        {"App Paths in a drive root", nullptr, "D:\\Tavlo6.exe", "D:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // Made anew for each row: a Path left by an earlier row would win over the App Paths value
        // of a later one.
        RegistrySandbox registry;
        if (c.path != nullptr) RegSet(HKEY_LOCAL_MACHINE, product::kProductKey, "Path", c.path);
        // The null value name addresses the key's default value.
        if (c.appPath != nullptr) RegSet(HKEY_LOCAL_MACHINE, product::kAppPathKey, nullptr, c.appPath);
        EXPECT_EQ(PreviousInstallDir(), c.folder);
    }
}

TEST(DefaultProgramFilesDir, RegistryValueElseWindowsDrive) {
    {
        RegistrySandbox registry;
        RegSet(HKEY_LOCAL_MACHINE, product::kCurrentVersionKey, "ProgramFilesDir",
               "C:\\Program Files (x86)");
        EXPECT_EQ(DefaultProgramFilesDir(), "C:\\Program Files (x86)");
    }
    {
        RegistrySandbox registry;
        // One trailing backslash goes here as well.
        RegSet(HKEY_LOCAL_MACHINE, product::kCurrentVersionKey, "ProgramFilesDir", "E:\\Apps\\");
        EXPECT_EQ(DefaultProgramFilesDir(), "E:\\Apps");
    }
    {
        // No value: the Windows folder's drive root and "Program Files".
        RegistrySandbox registry;
        char windows[MAX_PATH] = {0};
        ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
        // The expectation below names C: outright, so a Windows folder on another drive stops the
        // test here instead of looking like a wrong result.
        ASSERT_EQ(std::string(windows).substr(0, 3), "C:\\") << windows;
        EXPECT_EQ(DefaultProgramFilesDir(), "C:\\Program Files");
    }
}

// The answer and the return value contradict each other, which shows which of the two
// RunningOnWow64 goes by.
BOOL WINAPI ProbeSaysTrueButFails(HANDLE, PBOOL wow64) {
    *wow64 = TRUE;
    return FALSE;
}

// Leaves the BOOL unwritten, so the answer is whatever RunningOnWow64 put there before the call.
BOOL WINAPI ProbeSucceedsSayingNothing(HANDLE, PBOOL) { return TRUE; }

TEST(RunningOnWow64, FollowsTheProbe) {
    // g_setup outlives this test; without this copy, later tests would run with the last probe of
    // the table.
    const IsWow64ProcessFn real = g_setup.wow64Probe;
    ASSERT_NE(real, nullptr) << "kernel32 exports IsWow64Process";
    // This 32-bit program runs in a 64-bit prefix.
    EXPECT_TRUE(RunningOnWow64());

    struct Case {
        const char* note;
        // Null is a valid setting: the answer is then false and nothing is called.
        IsWow64ProcessFn probe;
        bool wow64;
    } const cases[] = {
        {"kernel32 without the export", nullptr, false},
        {"only the BOOL counts, not the call's result", ProbeSaysTrueButFails, true},
        {"the BOOL starts as FALSE", ProbeSucceedsSayingNothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        g_setup.wow64Probe = c.probe;
        // EXPECT and not ASSERT, since a return from inside the loop would skip putting the real
        // probe back.
        EXPECT_EQ(RunningOnWow64(), c.wow64);
    }
    g_setup.wow64Probe = real;
}

TEST(ShellFolderPath, ValueByKindAndInstallMode) {
    RegistrySandbox registry;
    const std::string key = product::kShellFoldersKey;
    RegSet(HKEY_LOCAL_MACHINE, key, "Common Programs", "C:\\All\\Programs");
    RegSet(HKEY_LOCAL_MACHINE, key, "Common Desktop", "C:\\All\\Desktop\\");
    // The variable must come back by name, not expanded.
    RegSet(HKEY_LOCAL_MACHINE, key, "Common Startup", "%ALLUSERSPROFILE%\\Startup");
    RegSet(HKEY_CURRENT_USER, key, "Programs", "C:\\Me\\Programs");
    RegSet(HKEY_CURRENT_USER, key, "Desktop", "C:\\Me\\Desktop");
    RegSet(HKEY_CURRENT_USER, key, "StartUp", "C:\\Me\\Startup");  // names ignore case
    // Decoys under the other root must not be read.
    RegSet(HKEY_CURRENT_USER, key, "Common Programs", "wrong");
    RegSet(HKEY_LOCAL_MACHINE, key, "Programs", "wrong");

    struct Case {
        ShellFolder kind;
        bool allUsers;
        const char* valueName;
        const char* folder;  // exactly as stored
    } const cases[] = {
        {ShellFolder::kPrograms, true, "Common Programs", "C:\\All\\Programs"},
        {ShellFolder::kDesktop, true, "Common Desktop", "C:\\All\\Desktop\\"},
        {ShellFolder::kStartup, true, "Common Startup", "%ALLUSERSPROFILE%\\Startup"},
        {ShellFolder::kPrograms, false, "Programs", "C:\\Me\\Programs"},
        {ShellFolder::kDesktop, false, "Desktop", "C:\\Me\\Desktop"},
        {ShellFolder::kStartup, false, "Startup", "C:\\Me\\Startup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valueName);
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(ShellFolderValueName(c.kind, c.allUsers), c.valueName);
        EXPECT_EQ(ShellFolderPath(c.kind, c.allUsers), c.folder);
    }
}

TEST(ShellFolderPath, MissingValueIsEmpty) {
    RegistrySandbox registry;
    RegSet(HKEY_CURRENT_USER, product::kShellFoldersKey, "Programs", "C:\\Me\\Programs");
    EXPECT_EQ(ShellFolderPath(ShellFolder::kDesktop, false), "");
    // The user's Programs value exists at this point, but a lookup for all users must not fall
    // back to it.
    EXPECT_EQ(ShellFolderPath(ShellFolder::kPrograms, true), "");
}

TEST(ShellFolderPath, FreshWindowsHasAllSix) {
    // The prefix's own registry, not redirected.
    for (ShellFolder kind : {ShellFolder::kPrograms, ShellFolder::kDesktop, ShellFolder::kStartup})
        for (bool allUsers : {false, true}) {
            SCOPED_TRACE(ShellFolderValueName(kind, allUsers));
            const std::string folder = ShellFolderPath(kind, allUsers);
            // For a missing value substr(0, 3) of the empty string is empty too, so the check
            // fails without throwing.
            EXPECT_EQ(folder.substr(0, 3), "C:\\") << folder;
        }
}

}  // namespace
