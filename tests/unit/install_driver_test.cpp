// The install driver's rules that don't need a whole install: the group
// recovery from an old log, the home-page query, and which page is opened.
#include <gtest/gtest.h>

#include "app/product.h"
#include "app/setup_state.h"
#include "browser.h"
#include "install/group_recovery.h"
#include "install/install_driver.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

const std::string kPrograms = "c:\\users\\me\\start menu\\programs\\";
const std::string kStartup = "c:\\users\\me\\start menu\\programs\\startup";

TEST(GroupRecovery, LineTable) {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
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

class GroupRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegSet(HKEY_CURRENT_USER, product::kShellFoldersKey, "Programs", "C:\\P\\Programs");
        RegSet(HKEY_CURRENT_USER, product::kShellFoldersKey, "Startup", "C:\\P\\Programs\\Startup");
        g_setup.installDir = dir.path();
        g_setup.allUsers = false;
        g_setup.groupName = product::kDefaultGroup;
    }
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

TEST_F(GroupRecoveryTest, OlderLogOnlyWhenInstallLogIsMissing) {
    WriteFileText(dir / "install.log", "Shell Link: C:\\P\\Programs\\Old Group\\a.lnk\r\n");
    RecoverGroupName();
    EXPECT_EQ(g_setup.groupName, "Old Group");
}

TEST_F(GroupRecoveryTest, NoLogKeepsDefaultGroup) {
    RecoverGroupName();
    EXPECT_EQ(g_setup.groupName, "Tavelon 6");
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
    EXPECT_EQ(HomePageQuery(dir / "missing.url"), "");
}

TEST(WebPage, OpenedOnlyForInteractiveFreshInstallOrUpgrade) {
    struct Case {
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
    g_setup.installDir = dir.path();
    const std::string site = product::kWebSite;

    // Fresh install with a query: the install-script page with that query.
    WriteFileText(dir / "HomePage.url", "[InternetShortcut]\r\nURL=http://www.orvane.example/?ref=12\r\n");
    g_setup.upgrading = false;
    OpenProductWebPage();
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
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], site + "/tvlq/InstScript.asp?ref=12");
    EXPECT_EQ(opened[1], site + "/tvlq/installed.asp");
    EXPECT_EQ(opened[2], site + "/tvlq/installed.asp");
}

}  // namespace
