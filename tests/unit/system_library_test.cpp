// Libraries taken from the system folder only: whether the system has a
// library of a name, and loading one from there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planting.h"
#include "platform/system_library.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

std::string SystemFolder() {
    char folder[MAX_PATH] = {0};
    GetSystemDirectoryA(folder, MAX_PATH);
    return folder;
}

std::string ModuleFile(HMODULE module) {
    char path[MAX_PATH] = {0};
    GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}

TEST(SystemLibrary, HasLibraryTakesBareNamesOfTheSystemFolder) {
    struct Case {
        const char* name;
        bool has;
    } const cases[] = {
        {"version.dll", true},
        {"VERSION", true},  // ".dll" added, any letter case
        {"kernel32.dll", true},
        {"tavnolib.dll", false},
        {"", false},
        {"..\\system32\\version.dll", false},  // a folder part, even one back into it
        {"drivers/../version.dll", false},
        {"C:version.dll", false},  // relative to a drive's current folder
        {"C:\\windows\\system32\\version.dll", false},  // a path is no bare name
    };
    for (const Case& c : cases) EXPECT_EQ(platform::SystemHasLibrary(c.name), c.has) << c.name;
}

TEST(SystemLibrary, LoadTakesTheSystemFolderOnly) {
    // A library beside nothing but the current folder: a load by name would
    // find it there.
    TempFolder current;
    PlantRecord record;
    PlantLibraries(current.path(), {"tavplant"});
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryA(current.path().c_str()));

    platform::Module version = platform::LoadSystemLibrary("version.dll");
    platform::Module planted = platform::LoadSystemLibrary("tavplant.dll");
    EXPECT_TRUE(version);
    EXPECT_EQ(_stricmp(ModuleFile(version.get()).c_str(), (SystemFolder() + "\\version.dll").c_str()), 0)
        << ModuleFile(version.get());
    EXPECT_FALSE(planted);
    EXPECT_EQ(record.Loads(), std::vector<std::string>());

    platform::Module byName(LoadLibraryA("tavplant.dll"));
    SetCurrentDirectoryA(before);
    EXPECT_TRUE(byName) << "the planted library can be loaded";
    EXPECT_EQ(record.Loads().size(), 1u);
}

}  // namespace
