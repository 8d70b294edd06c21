// The install driver's rules that don't need a whole install: the options of
// a fresh install, the group recovery from an old log, the home-page query,
// and which page is opened.
#include <gtest/gtest.h>

#include "base/product.h"
#include "base/setup_state.h"
#include "browser.h"
#include "install/group_recovery.h"
#include "install/install_driver.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

// Both folders are lower case while most log lines are not, so the comparison has to ignore case.
// The programs folder ends with a backslash and the startup folder does not; whatever lies between
// the programs folder and the link's file name is the group.
const std::string kPrograms = "c:\\users\\me\\start menu\\programs\\";
const std::string kStartup = "c:\\users\\me\\start menu\\programs\\startup";

TEST(GroupRecovery, LineTable) {
    // The group field is compared only for rows that count. The prefix "Shell Link: " must match
    // exactly, as the lower-case row shows. In the last row "A\..\B//x.lnk" first resolves to
    // "B\x.lnk", which leaves the group "B".
    struct Case {
        const char* line;
        bool counts;
        const char* group;
    } cases[] = {
        {"Shell Link: C:\\Users\\Me\\Start Menu\\Programs\\Tavelon 6\\Tavelon 6.lnk", true, "Tavelon 6"},
        {"Shell Link: C:\\Users\\Me\\Start Menu\\Programs\\Tools\\Tavelon 6\\Help.lnk", true, "Tools\\Tavelon 6"},
        // Letter case of the log line is kept.
        {"Shell Link: c:\\users\\me\\start menu\\programs\\My Group\\x.lnk", true, "My Group"},
        // Directly in the programs folder: an empty group.
        {"Shell Link: C:\\Users\\Me\\Start Menu\\Programs\\Tavelon 6.lnk", true, ""},
        // The startup folder lies below the programs folder but never counts.
        {"Shell Link: C:\\Users\\Me\\Start Menu\\Programs\\Startup\\Tavelon 6.lnk", false, ""},
        {"Shell Link: C:\\Users\\Me\\Desktop\\Tavelon 6.lnk", false, ""},
        {"shell link: C:\\Users\\Me\\Start Menu\\Programs\\X\\a.lnk", false, ""},
        {"Made Dir: C:\\Users\\Me\\Start Menu\\Programs\\Tavelon 6", false, ""},
        // Resolved before it counts: a group is never made outside the programs folder.
        {"Shell Link: C:\\Users\\Me\\Start Menu\\Programs\\..\\..\\Evil\\x.lnk", false, ""},
        {"Shell Link: C:\\Users\\Me\\Start Menu\\Programs\\..\\x.lnk", false, ""},
        {"Shell Link: C:\\Users\\Me\\Start Menu\\Programs\\A\\..\\B//x.lnk", true, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The starting value differs from every expected group, so the row with a link directly in
        // the programs folder proves that an empty string was really written and not just left
        // over.
        std::string group = "unchanged";
        EXPECT_EQ(GroupFromLogLine(c.line, kPrograms, kStartup, &group), c.counts);
        if (c.counts) {
            EXPECT_EQ(group, c.group);
        }
    }
    // An unreadable startup folder is contained in every line: nothing counts.
    std::string group;
    EXPECT_FALSE(GroupFromLogLine(cases[0].line, kPrograms, "", &group));
}

// Gives each test its own registry sandbox and install folder, then puts the default group into
// the shared g_setup. RecoverGroupName takes no arguments: it works from g_setup, the shell folder
// entries and the logs in the install folder, so all of these must be in place before it is
// called.
class GroupRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders are stored under the current user to go with allUsers being false below.
        // Startup lies inside Programs, as in the line table, so the exclusion is exercised
        // through the registry values too.
        RegSet(HKEY_CURRENT_USER, product::kShellFoldersKey, "Programs", "C:\\P\\Programs");
        RegSet(HKEY_CURRENT_USER, product::kShellFoldersKey, "Startup", "C:\\P\\Programs\\Startup");
        g_setup.installDir = dir.path();
        g_setup.allUsers = false;
        g_setup.groupName = product::kDefaultGroup;
    }
    // Both members are constructed before SetUp runs, so the registry writes and the install
    // folder there can depend on them. They are destroyed in reverse order after each test.
    RegistrySandbox registry;
    TempFolder dir;
};

TEST_F(GroupRecoveryTest, LastCountingLineOfInstallLogDecides) {
    WriteFileText(dir / "TavUnInst.log",
                  "File Copy: a.txt\r\n\r\nMade Dir: C:\\P\\Programs\\First\r\n"
                  "Shell Link: C:\\P\\Programs\\First\\a.lnk\r\n"
                  "Shell Link: C:\\P\\Programs\\Tools\\Tavelon 6\\b.lnk\r\n"
                  "Shell Link: C:\\P\\Programs\\Startup\\Tavelon 6.lnk\r\n");
    WriteFileText(dir / "install.log", "Shell Link: C:\\P\\Programs\\Old\\a.lnk\r\n");
    RecoverGroupName();
    EXPECT_EQ(g_setup.groupName, "Tools\\Tavelon 6");
}

// The same install.log that is passed over in the test above supplies the group here, since it is
// the only log in the folder.
TEST_F(GroupRecoveryTest, OlderLogOnlyWhenInstallLogIsMissing) {
    WriteFileText(dir / "install.log", "Shell Link: C:\\P\\Programs\\Old Group\\a.lnk\r\n");
    RecoverGroupName();
    EXPECT_EQ(g_setup.groupName, "Old Group");
}

// With neither log present, the name set by the fixture must survive; recovery does not clear it.
TEST_F(GroupRecoveryTest, NoLogKeepsDefaultGroup) {
    RecoverGroupName();
    EXPECT_EQ(g_setup.groupName, "Tavelon 6");
}

// Runs ReadInstallOptions on whole argument lists. Flags match in any letter case but only as
// complete words, while -instdir is case sensitive. The last -instdir with a value decides, even
// when that value is no folder: d followed by a file gives an empty installDir. An -instdir with
// nothing after it changes nothing, so d stays.
TEST(InstallOptions, Table) {
    TempFolder dir;
    const std::string d = dir.path();
    const std::string missing = d + "\\missing";
    // Relative folders are taken from the current folder, d\work.
    const std::string work = d + "\\work";
    ASSERT_TRUE(CreateDirectoryA(work.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((work + "\\sub").c_str(), nullptr));
    const std::string file = d + "\\file.txt";
    WriteFileText(file, "not a folder");
    char before[MAX_PATH];
    // The current folder belongs to the whole process, so it is saved here and put back at the end
    // of the test. That must happen before dir goes out of scope, because Windows does not remove
    // a folder that is still the current one.
    GetCurrentDirectoryA(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryA(work.c_str()));
    struct Case {
        const char* note;
        // The word after -instdir is not used up: in "-instdir -runafter" it is no existing
        // folder, so installDir stays empty, and it is then read as an option and sets runAfter.
        ArgList args;  // args[0] is the program path
        std::string installDir;
        // The four values in each row follow this order. desktopIcon is the one that is normally
        // true, because its option switches it off.
        bool runAfter, allUsers, autoStart, desktopIcon;
    } const cases[] = {
        {"no options", {"setup.exe"}, "", false, false, false, true},
        {"existing folder", {"setup.exe", "-instdir", d}, d, false, false, false, true},
        {"trailing backslash dropped", {"setup.exe", "-instdir", d + "\\"}, d, false, false, false, true},
        {"trailing slash dropped", {"setup.exe", "-instdir", d + "/"}, d, false, false, false, true},
        {"doubled separators resolved", {"setup.exe", "-instdir", d + "\\\\"}, d, false, false, false, true},
        {"dots resolved", {"setup.exe", "-instdir", d + "\\work\\..\\.\\"}, d, false, false, false, true},
        {"the current folder", {"setup.exe", "-instdir", "."}, work, false, false, false, true},
        {"a relative folder", {"setup.exe", "-instdir", "sub/"}, work + "\\sub", false, false, false, true},
        {"a folder above", {"setup.exe", "-instdir", ".."}, d, false, false, false, true},
        {"a drive is its root", {"setup.exe", "-instdir", "C:"}, "C:", false, false, false, true},
        {"a file counts as missing", {"setup.exe", "-instdir", file}, "", false, false, false, true},
        {"a later file cancels", {"setup.exe", "-instdir", d, "-instdir", file}, "", false, false, false, true},
        {"missing folder", {"setup.exe", "-instdir", missing}, "", false, false, false, true},
        {"a later missing folder cancels", {"setup.exe", "-instdir", d, "-instdir", missing}, "", false, false, false, true},
        {"a later existing folder wins", {"setup.exe", "-instdir", missing, "-instdir", d}, d, false, false, false, true},
        {"-instdir as the last argument", {"setup.exe", "-instdir", d, "-instdir"}, d, false, false, false, true},
        {"-instdir is exact", {"setup.exe", "-INSTDIR", d}, "", false, false, false, true},
        {"the value is looked at in its turn", {"setup.exe", "-instdir", "-runafter"}, "", true, false, false, true},
        {"flags in any case", {"setup.exe", "-RunAfter", "-ALLUSERS", "-autoStart", "-NoDeskIco"}, "", true, true, true, false},
        {"near misses", {"setup.exe", "/runafter", "allusers", "-autostart-", "-nodesk", "-s"}, "", false, false, false, true},
        {"the program path is not an option", {"-nodeskico", "-s"}, "", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // Options that are absent leave their g_setup fields untouched, so each row needs the
        // fresh-install defaults again. Without this reset, the row with all flags would carry its
        // values into the rows after it.
        g_setup.installDir.clear();
        g_setup.runAfter = g_setup.allUsers = g_setup.autoStart = false;
        g_setup.desktopIcon = true;
        ReadInstallOptions(c.args);
        EXPECT_EQ(g_setup.installDir, c.installDir);
        EXPECT_EQ(g_setup.runAfter, c.runAfter);
        EXPECT_EQ(g_setup.allUsers, c.allUsers);
        EXPECT_EQ(g_setup.autoStart, c.autoStart);
        EXPECT_EQ(g_setup.desktopIcon, c.desktopIcon);
    }
    SetCurrentDirectoryA(before);
}

TEST(HomePage, QueryTable) {
    struct Case {
        const char* content;
        const char* query;
    } cases[] = {
        {"[InternetShortcut]\r\nURL=http://www.orvane.example/t6/?ref=12\r\n", "?ref=12"},
        {"[InternetShortcut]\nURL=http://host/p\nURL=http://host/?late=1\n", ""},  // first line decides
        {"[InternetShortcut]\nURL=https://host/?secure=1\n", ""},
        {" URL=http://host/?indented=1\n", ""},
        {"URL=http://host/a?b=1&c=2", "?b=1&c=2"},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        WriteFileText(dir / "HomePage.url", c.content);
        EXPECT_EQ(HomePageQuery(dir / "HomePage.url"), c.query);
    }
    // A shortcut that does not exist looks the same to the caller as one without a query.
    EXPECT_EQ(HomePageQuery(dir / "missing.url"), "");
}

TEST(WebPage, OpenedOnlyForInteractiveFreshInstallOrUpgrade) {
    struct Case {
        // Silent outweighs the other two: the rows that want a page when it is false want none
        // when it is true. When not silent, either a fresh install or an upgrade is enough.
        bool silent, fresh, upgrading, wanted;
    } cases[] = {
        {false, true, false, true}, {false, false, true, true},  {false, false, false, false},
        {true, true, false, false}, {true, false, true, false},
    };
    for (const Case& c : cases) {
        g_setup.silent = c.silent;
        g_setup.freshInstall = c.fresh;
        g_setup.upgrading = c.upgrading;
        EXPECT_EQ(WebPageWanted(), c.wanted) << c.silent << c.fresh << c.upgrading;
    }
}

TEST(WebPage, AddressForEachCase) {
    InstallBrowserStandIn();
    TempFolder dir;
    // OpenProductWebPage takes no arguments; it finds HomePage.url through installDir and chooses
    // the page by the upgrading flag, so both are set before each call.
    g_setup.installDir = dir.path();
    const std::string site = product::kWebSite;

    // Fresh install with a query: the install-script page with that query.
    WriteFileText(dir / "HomePage.url", "[InternetShortcut]\r\nURL=http://www.orvane.example/?ref=12\r\n");
    g_setup.upgrading = false;
    OpenProductWebPage();
    // The list is cumulative, growing from one to three entries. Checking its size after each call
    // ties every entry to one setup before the flag or the shortcut changes.
    ASSERT_EQ(OpenedAddresses(1).size(), 1u);
    // An upgrade opens the installed page whatever the shortcut holds.
    g_setup.upgrading = true;
    OpenProductWebPage();
    ASSERT_EQ(OpenedAddresses(2).size(), 2u);
    // Fresh install without a query in the shortcut: the installed page.
    WriteFileText(dir / "HomePage.url", "[InternetShortcut]\r\nURL=http://www.orvane.example/\r\n");
    g_setup.upgrading = false;
    OpenProductWebPage();
    std::vector<std::string> opened = OpenedAddresses(3);
    // Stops the test if an entry is missing, because the lines below index the list directly. The
    // query is appended unchanged, question mark included, to the script page's address.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], site + "/tvlq/InstScript.asp?ref=12");
    EXPECT_EQ(opened[1], site + "/tvlq/installed.asp");
    EXPECT_EQ(opened[2], site + "/tvlq/installed.asp");
}

}  // namespace
