// An interactive install with the real setup.exe from the welcome page to
// Finish, and what the install driver does after it: the current folder,
// the web page, the start of the product. And what the install leaves,
// against a silent install with the same choices.
#include <gtest/gtest.h>

#include <memory>

#include "browser.h"
#include "expected.h"
#include "installation.h"
#include "instance_helpers.h"
#include "prefix_snapshot.h"
#include "process_probe.h"
#include "sandbox.h"
#include "uninstall_run.h"
#include "wizard_driver.h"
#include "wizard_states.h"
#include "resources/resource.h"

using namespace testing_support;

namespace {

const char kInstalledPage[] = "http://www.orvane.example/tvlq/installed.asp";
const char kInstallScriptPage[] = "http://www.orvane.example/tvlq/InstScript.asp";

class WizardInstall : public ::testing::Test {
protected:
    void SetUp() override {
        InstallBrowserStandIn();
        m_source = CopyRelease("C:\\src");
    }
    void TearDown() override { KillProcesses("Tavlo6.exe"); }

    // The home-page shortcut the release carries.
    void SetHomePage(const std::string& source, const std::string& url) {
        WriteFileText(source + "\\HomePage.url", "[InternetShortcut]\r\nURL=" + url + "\r\n");
    }

    // An install through every page with their defaults, but for the
    // install mode; "Run Tavelon" ticked or not; then Finish. The version
    // question, when one is asked first, is answered Yes.
    void InstallInteractively(const std::string& source, const std::string& arguments, bool question,
                              bool allUsers, bool runTavelon) {
        WizardRun wizard(source, arguments);
        ASSERT_TRUE(wizard.started());
        if (question) {
            HWND box = wizard.WaitForMessageBox();
            ASSERT_NE(box, nullptr) << "no version question";
            ASSERT_TRUE(wizard.Answer(box, IDYES));
        }
        ASSERT_NE(wizard.WaitForFrame(), nullptr);
        ASSERT_TRUE(NextTo(wizard, kDestinationPage));
        if (allUsers) {
            ASSERT_TRUE(wizard.Click(wizard.PageItem(IDC_ALL_USERS)));
        }
        ASSERT_TRUE(NextTo(wizard, kReadyPage));
        ASSERT_TRUE(wizard.Click(wizard.FrameItem(IDOK)));
        ASSERT_TRUE(wizard.WaitForInstallEnd());
        ExpectFrameState(wizard, kFinishedPage);
        if (runTavelon) {
            ASSERT_TRUE(wizard.Click(wizard.PageItem(IDC_RUN_AFTER)));
            ASSERT_EQ(WizardRun::Check(wizard.PageItem(IDC_RUN_AFTER)), BST_CHECKED);
        }
        ASSERT_TRUE(wizard.Click(wizard.FrameItem(IDOK)));
        ASSERT_TRUE(wizard.WaitForEnd());
        // What the setup started is started before it ends; a browser
        // stand-in has recorded once it has ended.
        ASSERT_TRUE(WaitUntil([] { return FindProcessesByExeName("browser_standin.exe").empty(); },
                              kWizardDeadline));
    }

    bool ProductRuns() const { return !FindProcessesByExeName("Tavlo6.exe").empty(); }

    std::string m_source;
};

// After Finish: the install folder is the current folder (the browser
// started from it shows it), a page of the maker's site opens on a fresh
// install and an upgrade only, and the product starts only when ticked.
TEST_F(WizardInstall, AfterFinish) {
    const std::string dir = PersonsDefaultInstallDir();
    SetHomePage(m_source, "http://www.orvane.example/tavelon6/?ref=12");
    const std::string newer = CopyRelease("C:\\src-newer", "6.0.2.0");
    SetHomePage(newer, "http://www.orvane.example/tavelon6/?ref=13");

    struct Case {
        const char* note;
        std::string source;
        const char* arguments;
        bool question;
        bool runTavelon;
        const char* page;  // null: none opens
    } const cases[] = {
        // "-runafter" counts only in silent runs: the check box decides.
        {"fresh install", m_source, "-runafter", false, false, "?ref=12"},
        {"the same version again", m_source, "", true, true, nullptr},
        {"an upgrade", newer, "", false, false, kInstalledPage},
    };
    size_t opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        KillProcesses("Tavlo6.exe");
        InstallInteractively(c.source, c.arguments, c.question, false, c.runTavelon);
        ASSERT_TRUE(FileExists(dir + "\\Tavlo6.exe"));

        std::vector<std::string> addresses = OpenedAddresses(0, 0);
        if (c.page != nullptr) {
            ASSERT_EQ(addresses.size(), opened + 1);
            const std::string page = c.page;
            EXPECT_EQ(addresses.back(), page[0] == '?' ? kInstallScriptPage + page : page);
            ASSERT_EQ(BrowserFolders().size(), opened + 1);
            EXPECT_EQ(BrowserFolders().back(), dir) << "the current folder after Finish";
            // Opened by the person's desktop shell, not by the elevated setup.
            ASSERT_EQ(BrowserParents().size(), opened + 1);
            EXPECT_EQ(BrowserParents().back(), "explorer.exe");
            ++opened;
        } else {
            EXPECT_EQ(addresses.size(), opened) << "no page";
        }
        EXPECT_EQ(ProductRuns(), c.runTavelon);
        if (c.runTavelon) {
            // Started by the person's desktop shell, as the person.
            const std::vector<DWORD> products = FindProcessesByExeName("Tavlo6.exe");
            ASSERT_EQ(products.size(), 1u);
            EXPECT_EQ(ParentExeName(products[0]), "explorer.exe");
        }
    }
}

// The same choices, through the wizard and silently (a silent fresh install
// is for all users, with the default folder, group and shortcuts): the
// files, the log, the shortcuts and the registry come out the same.
TEST_F(WizardInstall, InteractiveInstallLeavesWhatTheSilentInstallLeaves) {
    const std::string log = DefaultInstallDir() + "\\TavUnInst.log";
    // Without a query the installed page opens.
    SetHomePage(m_source, "http://www.orvane.example/tavelon6/");
    const PrefixSnapshot before = TakePrefixSnapshot();

    InstallInteractively(m_source, "", false, true, false);
    EXPECT_EQ(OpenedAddresses(0, 0), std::vector<std::string>{kInstalledPage});
    EXPECT_EQ(BrowserFolders(), std::vector<std::string>{DefaultInstallDir()});
    ForgetOpenedAddresses();
    const PrefixSnapshot interactive = TakePrefixSnapshot();
    std::vector<std::pair<std::string, LinkInfo>> links;
    for (const std::string& line : ReadLines(log))
        if (line.rfind("Shell Link: ", 0) == 0) links.emplace_back(line.substr(12), ReadLink(line.substr(12)));
    ASSERT_EQ(links.size(), 5u) << "four in the group, one on the desktop";
    for (const auto& link : links) EXPECT_TRUE(link.second.loaded) << link.first;

    // Back to the start: the removal leaves no trace after the restart.
    UninstallRun removal = RunUninstaller("\"" + DefaultInstallDir() + "\\TavUnInst.exe\" -s", "", {});
    ASSERT_EQ(removal.copyExit, 0u);
    SimulateRestart();
    ASSERT_EQ(CompareSnapshots(before, TakePrefixSnapshot()), std::vector<std::string>{});

    ASSERT_TRUE(RunSetup(m_source, "-s").finished);
    // The shortcut files keep the times of the folders on their targets'
    // paths: they differ in those bytes alone, and say the same.
    for (const std::string& difference : CompareSnapshots(interactive, TakePrefixSnapshot())) {
        const bool link = difference.size() > 6 && difference.rfind("~ ", 0) == 0 &&
                          difference.compare(difference.size() - 4, 4, ".lnk") == 0;
        EXPECT_TRUE(link) << difference;
    }
    for (const auto& link : links) EXPECT_TRUE(ReadLink(link.first) == link.second) << link.first;
}

// An upgrade, then the older release again through the wizard, its
// version question answered Yes: the install folder holds what the older
// release's own install left, and not the newer release's file.
TEST_F(WizardInstall, DowngradeLeavesWhatTheOlderReleaseLeft) {
    const std::string dir = DefaultInstallDir();
    const std::string newer = CopyRelease("C:\\src-newer", "6.0.2.0");
    for (const std::string& source : {m_source, newer}) {
        const std::string own = source == m_source ? "first.dat" : "second.dat";
        WriteFileText(source + "\\" + own, own);
        WriteFileText(source + "\\TavUnInst.log",
                      ReadFileText(source + "\\TavUnInst.log") + "File Copy: " + own + "\r\n");
    }
    ASSERT_EQ(RunSetup(m_source, "-s").exitCode, 0u);
    const PrefixSnapshot older = TakeFileSnapshot(dir);
    ASSERT_EQ(RunSetup(newer, "-s").exitCode, 0u);
    ASSERT_TRUE(FileExists(dir + "\\second.dat"));
    ASSERT_FALSE(FileExists(dir + "\\first.dat"));

    InstallInteractively(m_source, "", true, false, false);

    EXPECT_EQ(CompareSnapshots(older, TakeFileSnapshot(dir)), std::vector<std::string>{});
    EXPECT_EQ(FileVersion(dir + "\\Tavlo6.exe"), "6.0.1.0");
}

}  // namespace
