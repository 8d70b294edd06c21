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

TEST(ShortcutFolders, AllUsersCurrentUserAndEveryProfileFullPathsOnly) {
    RegistrySandbox registry;
    const std::string key = product::kShellFoldersKey;
    RegSet(HKEY_LOCAL_MACHINE, key, "Common Programs", "C:\\All\\Programs");
    RegSet(HKEY_LOCAL_MACHINE, key, "Common Desktop", "C:\\All\\Desktop");
    RegSet(HKEY_LOCAL_MACHINE, key, "Common Startup", "C:/All/Programs/StartUp/");
    RegSet(HKEY_CURRENT_USER, key, "Programs", "C:\\Me\\Programs");
    RegSet(HKEY_CURRENT_USER, key, "Desktop", "C:\\ME\\PROGRAMS");  // the same folder again
    RegSet(HKEY_CURRENT_USER, key, "StartUp", "C:\\Me\\Programs\\StartUp");
    RegSet(HKEY_USERS, "S-1-5-21-0-0-0-1001\\" + key, "Programs", "D:\\Other\\Programs");
    // Values that would let a log reach anything: a drive's root, relative
    // folders, nothing.
    RegSet(HKEY_USERS, "S-1-5-21-0-0-0-1001\\" + key, "Desktop", "C:\\");
    RegSet(HKEY_USERS, "S-1-5-21-0-0-0-1002\\" + key, "Programs", "Programs");
    RegSet(HKEY_USERS, "S-1-5-21-0-0-0-1002\\" + key, "Desktop", "\\Desktop");
    RegSet(HKEY_USERS, "S-1-5-21-0-0-0-1002\\" + key, "Startup", "");
    RegSet(HKEY_USERS, "S-1-5-21-0-0-0-1003\\Software", "x", "no Shell Folders");

    EXPECT_EQ(ProgramsFolders(), (Names{"C:\\All\\Programs", "C:\\Me\\Programs", "D:\\Other\\Programs"}));
    EXPECT_EQ(ShortcutFolders(), (Names{"C:\\All\\Programs", "C:\\All\\Desktop", "C:\\All\\Programs\\StartUp\\",
                                        "C:\\Me\\Programs", "C:\\Me\\Programs\\StartUp",
                                        "D:\\Other\\Programs"}));
}

TEST(ShortcutFolders, NoneWithoutShellFolders) {
    RegistrySandbox registry;
    EXPECT_TRUE(ProgramsFolders().empty());
    EXPECT_TRUE(ShortcutFolders().empty());
}

}  // namespace
