// The folders where the removal may delete logged shortcuts and groups,
// read from sandboxed Shell Folders values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/product.h"
#include "sandbox.h"
#include "log/shortcut_folders.h"

using namespace testing_support;

namespace {

using Names = std::vector<std::string>;

// A profile in the profile list, with its own folder.
void ListProfile(const std::string& sid, const std::string& folder) {
    HKEY list = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                              ("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + sid).c_str(), 0,
                              nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &list, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(list, "ProfileImagePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(list);
}

// Another loaded profile's values count only inside its own folder: its
// user can point them anywhere, and the removal runs with administrator
// rights.
TEST(ShortcutFolders, AllUsersCurrentUserAndEveryProfileFullPathsOnly) {
    RegistrySandbox registry;
    TempFolder profiles;
    const std::string key = product::kShellFoldersKey;
    RegSet(HKEY_LOCAL_MACHINE, key, "Common Programs", "C:\\All\\Programs");
    RegSet(HKEY_LOCAL_MACHINE, key, "Common Desktop", "C:\\All\\Desktop");
    RegSet(HKEY_LOCAL_MACHINE, key, "Common Startup", "C:/All/Programs/StartUp/");
    RegSet(HKEY_CURRENT_USER, key, "Programs", "C:\\Me\\Programs");
    RegSet(HKEY_CURRENT_USER, key, "Desktop", "C:\\ME\\PROGRAMS");  // the same folder again
    RegSet(HKEY_CURRENT_USER, key, "StartUp", "C:\\Me\\Programs\\StartUp");
    ListProfile("S-1-5-21-0-0-0-1001", profiles / "other");
    RegSet(HKEY_USERS, "S-1-5-21-0-0-0-1001\\" + key, "Programs", profiles / "other\\Programs");
    ListProfile("S-1-5-21-0-0-0-1004", profiles / "fourth");
    RegSet(HKEY_USERS, "S-1-5-21-0-0-0-1004\\" + key, "Programs", "C:\\Me\\Elsewhere");  // outside its profile
    RegSet(HKEY_USERS, "S-1-5-21-0-0-0-1004\\" + key, "Desktop", profiles / "other\\Desktop");
    // Values that would let a log reach anything: a drive's root, relative
    // folders, nothing.
    RegSet(HKEY_USERS, "S-1-5-21-0-0-0-1001\\" + key, "Desktop", "C:\\");
    RegSet(HKEY_USERS, "S-1-5-21-0-0-0-1002\\" + key, "Programs", "Programs");
    RegSet(HKEY_USERS, "S-1-5-21-0-0-0-1002\\" + key, "Desktop", "\\Desktop");
    RegSet(HKEY_USERS, "S-1-5-21-0-0-0-1002\\" + key, "Startup", "");
    RegSet(HKEY_USERS, "S-1-5-21-0-0-0-1003\\Software", "x", "no Shell Folders");

    const std::string other = profiles / "other\\Programs";
    EXPECT_EQ(ProgramsFolders(), (Names{"C:\\All\\Programs", "C:\\Me\\Programs", other}));
    EXPECT_EQ(ShortcutFolders(), (Names{"C:\\All\\Programs", "C:\\All\\Desktop", "C:\\All\\Programs\\StartUp\\",
                                        "C:\\Me\\Programs", "C:\\Me\\Programs\\StartUp", other}));
}

TEST(ShortcutFolders, NoneWithoutShellFolders) {
    RegistrySandbox registry;
    EXPECT_TRUE(ProgramsFolders().empty());
    EXPECT_TRUE(ShortcutFolders().empty());
}

}  // namespace
