// The wizard of a person without administrator rights (the test build's
// seams: Wine gives every process an elevated token): "All Users" asks
// Windows for rights once, at the install, which one run started elevated
// with exactly the person's choices does while the person's own wizard
// shows its progress and its finished page, and starts Tavelon itself. A
// declined prompt leaves the wizard on the ready page with a message, and
// nothing changed. With both installations there, the destination page's
// mode picks the one upgraded and the page names it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser.h"
#include "expected.h"
#include "installation.h"
#include "instance_helpers.h"
#include "prefix_snapshot.h"
#include "process_probe.h"
#include "sandbox.h"
#include "wizard_driver.h"
#include "wizard_states.h"
#include "resources/resource.h"

using namespace testing_support;

namespace {

const char kLog[] = "C:\\src\\run.log";

std::vector<std::string> LoggedRuns() { return testing_support::LoggedRuns(kLog); }

class ElevatedWizard : public ::testing::Test {
protected:
    void SetUp() override {
        InstallBrowserStandIn();
        m_source = CopyRelease("C:\\src");
    }
    void TearDown() override {
        m_wizard.reset();
        KillProcesses("Tavlo6.exe");
    }

    // The wizard of the variant, on the ready page with "All Users" chosen.
    void OpenForAllUsers(const char* variant) {
        ASSERT_TRUE(CopyFileA((VariantsDir() + "\\" + variant + "\\setup.exe").c_str(),
                              (m_source + "\\setup.exe").c_str(), FALSE));
        m_wizard.reset(new WizardRun(m_source, std::string("-log ") + kLog));
        ASSERT_TRUE(m_wizard->started());
        ASSERT_NE(m_wizard->WaitForFrame(), nullptr);
        ASSERT_TRUE(NextTo(*m_wizard, kDestinationPage));
        ASSERT_TRUE(m_wizard->Click(m_wizard->PageItem(IDC_ALL_USERS)));
        ASSERT_TRUE(NextTo(*m_wizard, kReadyPage));
    }

    // From the page shown: Next up to the ready page, the install, Finish on
    // the finished page, and the wizard ended with 0.
    void InstallFromHereToTheEnd() {
        ASSERT_TRUE(NextTo(*m_wizard, kReadyPage));
        ASSERT_TRUE(m_wizard->Click(m_wizard->FrameItem(IDOK)));
        ASSERT_TRUE(m_wizard->WaitForInstallEnd()) << ReadFileText(kLog);
        ExpectFrameState(*m_wizard, kFinishedPage);
        ASSERT_TRUE(m_wizard->Click(m_wizard->FrameItem(IDOK)));
        ASSERT_TRUE(m_wizard->WaitForEnd());
        EXPECT_EQ(m_wizard->ExitCode(), 0u) << ReadFileText(kLog);
    }

    // Tavelon 6.0.1.0 installed for all users and for the person (silent
    // runs of each scope), and the wizard of the variant's 6.0.2.0 on its
    // destination page.
    void OpenWithBothInstallations(const char* variant) {
        for (const char* scope : {"-s", "-s -currentuser"}) {
            const RunResult r = RunSetup(m_source, scope);
            ASSERT_TRUE(r.finished);
            ASSERT_EQ(r.exitCode, 0u) << scope;
        }
        const std::string newer = CopyRelease("C:\\newer", "6.0.2.0");
        ASSERT_TRUE(CopyFileA((VariantsDir() + "\\" + variant + "\\setup.exe").c_str(),
                              (newer + "\\setup.exe").c_str(), FALSE));
        m_wizard.reset(new WizardRun(newer, std::string("-log ") + kLog));
        ASSERT_TRUE(m_wizard->started());
        ASSERT_NE(m_wizard->WaitForFrame(), nullptr) << ReadFileText(kLog);
        ASSERT_TRUE(NextTo(*m_wizard, kDestinationPage));
    }

    std::string m_source;
    std::unique_ptr<WizardRun> m_wizard;
};

const char kUpgradesAllUsers[] =
    "Tavelon 6 is installed twice: for all users and for you alone. Setup will upgrade the installation for all "
    "users, in this folder.";
const char kUpgradesCurrentUser[] =
    "Tavelon 6 is installed twice: for all users and for you alone. Setup will upgrade your own installation, in "
    "this folder.";

TEST_F(ElevatedWizard, AllUsersIsInstalledByOneElevatedRunWithThePersonsChoices) {
    OpenForAllUsers("norights");
    ASSERT_TRUE(m_wizard->Click(m_wizard->FrameItem(IDOK)));
    ASSERT_TRUE(m_wizard->WaitForInstallEnd()) << ReadFileText(kLog);
    ExpectFrameState(*m_wizard, kFinishedPage);
    EXPECT_EQ(WizardRun::Text(m_wizard->PageItem(IDC_READY_TEXT)), expected::kInstalledOk);
    const HWND runAfter = m_wizard->PageItem(IDC_RUN_AFTER);
    ASSERT_TRUE(WizardRun::Enabled(runAfter));
    if (WizardRun::Check(runAfter) != BST_CHECKED) {
        ASSERT_TRUE(m_wizard->Click(runAfter));
    }
    ASSERT_TRUE(m_wizard->Click(m_wizard->FrameItem(IDOK)));
    ASSERT_TRUE(m_wizard->WaitForEnd());
    EXPECT_EQ(m_wizard->ExitCode(), 0u) << ReadFileText(kLog);

    const std::string dir = DefaultInstallDir();
    EXPECT_TRUE(FileExists(dir + "\\Tavlo6.exe"));
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kProductKey, "AllUsers"), "B");
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kProductKey, "Path"), dir);
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, expected::kProductKey));
    EXPECT_TRUE(FileExists(ShellFolder("Common Programs") + "\\Tavelon 6\\Tavelon 6.lnk"));
    EXPECT_TRUE(FileExists(ShellFolder("Common Desktop") + "\\Tavelon 6.lnk"));
    EXPECT_FALSE(FolderExists(PersonsDefaultInstallDir()));

    // Exactly one run started elevated, with the person's choices.
    const std::vector<std::string> runs = LoggedRuns();
    ASSERT_EQ(runs.size(), 2u) << ReadFileText(kLog);
    const std::string choices = "-s -allusers -mode all -folder \"" + dir + "\" -group \"Tavelon 6\" -lang en -progress ";
    EXPECT_NE(runs[1].find(choices), std::string::npos) << runs[1];
    EXPECT_NE(runs[1].find(" -log C:\\src\\run.log -elevated "), std::string::npos) << runs[1];
    EXPECT_NE(ReadFileText(kLog).find("the run with administrator rights ended with 0"), std::string::npos);

    // The person's wizard starts Tavelon and the web page itself.
    std::vector<DWORD> products;
    ASSERT_TRUE(WaitUntil([&] { return !(products = FindProcessesByExeName("Tavlo6.exe")).empty(); }))
        << ReadFileText(kLog);
    EXPECT_EQ(OpenedAddresses(1).size(), 1u);
    // (By then the wizard has ended, and its process can't be named as
    // the parent: the log tells how each was started.)
    const std::string log = ReadFileText(kLog);
    EXPECT_NE(log.find("started " + dir + "\\Tavlo6.exe\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("opened http://www.orvane.example/"), std::string::npos) << log;
    EXPECT_EQ(log.find("through the desktop shell"), std::string::npos) << log;
}

TEST_F(ElevatedWizard, DeclinedPromptLeavesTheReadyPageAndNothingChanged) {
    const PrefixSnapshot before = TakePrefixSnapshot();
    OpenForAllUsers("declined");
    ASSERT_TRUE(m_wizard->Click(m_wizard->FrameItem(IDOK)));
    HWND box = m_wizard->WaitForMessageBox();
    ASSERT_NE(box, nullptr) << ReadFileText(kLog);
    EXPECT_EQ(WizardRun::BoxText(box), expected::kRightsDeclined);
    ASSERT_TRUE(m_wizard->Answer(box, IDOK));
    ExpectFrameState(*m_wizard, kReadyPage, false);
    EXPECT_EQ(CompareSnapshots(before, TakePrefixSnapshot()), std::vector<std::string>{});

    // Asked again and declined again: the same.
    ASSERT_TRUE(m_wizard->Click(m_wizard->FrameItem(IDOK)));
    box = m_wizard->WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(m_wizard->Answer(box, IDOK));
    ExpectFrameState(*m_wizard, kReadyPage, false);

    // Back to the mode: the person's own installation needs no rights.
    ASSERT_TRUE(m_wizard->Click(m_wizard->FrameItem(IDC_BACK)));
    ASSERT_TRUE(m_wizard->Click(m_wizard->FrameItem(IDC_BACK)));
    ASSERT_EQ(ShownPage(*m_wizard), kDestinationPage);
    ASSERT_TRUE(m_wizard->Click(m_wizard->PageItem(IDC_CURRENT_USER)));
    ASSERT_TRUE(NextTo(*m_wizard, kReadyPage));
    ASSERT_TRUE(m_wizard->Click(m_wizard->FrameItem(IDOK)));
    ASSERT_TRUE(m_wizard->WaitForInstallEnd());
    ASSERT_TRUE(m_wizard->Click(m_wizard->FrameItem(IDOK)));
    ASSERT_TRUE(m_wizard->WaitForEnd());
    EXPECT_EQ(m_wizard->ExitCode(), 0u);
    EXPECT_TRUE(FileExists(PersonsDefaultInstallDir() + "\\Tavlo6.exe"));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kProductKey));
    EXPECT_EQ(LoggedRuns().size(), 1u) << ReadFileText(kLog);
}

// The page opens on the installation for all users and names it; "Current
// User" picks the person's own, in its folder, which a run without rights
// upgrades itself, the other left as it was.
TEST_F(ElevatedWizard, BothInstalledTheModePicksTheOneUpgraded) {
    OpenWithBothInstallations("norights");
    const std::string machineDir = DefaultInstallDir();
    const std::string personsDir = PersonsDefaultInstallDir();
    EXPECT_EQ(WizardRun::Check(m_wizard->PageItem(IDC_ALL_USERS)), BST_CHECKED);
    EXPECT_EQ(WizardRun::Text(m_wizard->PageItem(IDC_FOLDER_TEXT)), machineDir);
    EXPECT_EQ(WizardRun::Text(m_wizard->PageItem(IDC_FOLDER_NOTE)), kUpgradesAllUsers);

    ASSERT_TRUE(m_wizard->Click(m_wizard->PageItem(IDC_CURRENT_USER)));
    EXPECT_EQ(WizardRun::Text(m_wizard->PageItem(IDC_FOLDER_TEXT)), personsDir);
    EXPECT_EQ(WizardRun::Text(m_wizard->PageItem(IDC_FOLDER_NOTE)), kUpgradesCurrentUser);
    // Back and forth: the page follows the mode each time.
    ASSERT_TRUE(m_wizard->Click(m_wizard->PageItem(IDC_ALL_USERS)));
    EXPECT_EQ(WizardRun::Text(m_wizard->PageItem(IDC_FOLDER_TEXT)), machineDir);
    EXPECT_EQ(WizardRun::Text(m_wizard->PageItem(IDC_FOLDER_NOTE)), kUpgradesAllUsers);
    ASSERT_TRUE(m_wizard->Click(m_wizard->PageItem(IDC_CURRENT_USER)));

    ASSERT_NO_FATAL_FAILURE(InstallFromHereToTheEnd());

    EXPECT_EQ(FileVersion(personsDir + "\\Tavlo6.exe"), "6.0.2.0");
    EXPECT_EQ(FileVersion(machineDir + "\\Tavlo6.exe"), "6.0.1.0");
    EXPECT_EQ(RegValue(HKEY_CURRENT_USER, expected::kProductKey, "Path"), personsDir);
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kProductKey, "Path"), machineDir);
    // No run started elevated.
    EXPECT_EQ(LoggedRuns().size(), 1u) << ReadFileText(kLog);
}

// "All Users" keeps the installation for all users: upgraded by one run
// started elevated, the person's own left as it was.
TEST_F(ElevatedWizard, BothInstalledAllUsersUpgradesTheOneForAllUsersElevated) {
    OpenWithBothInstallations("norights");
    const std::string machineDir = DefaultInstallDir();
    const std::string personsDir = PersonsDefaultInstallDir();
    ASSERT_EQ(WizardRun::Check(m_wizard->PageItem(IDC_ALL_USERS)), BST_CHECKED);
    ASSERT_NO_FATAL_FAILURE(InstallFromHereToTheEnd());

    EXPECT_EQ(FileVersion(machineDir + "\\Tavlo6.exe"), "6.0.2.0");
    EXPECT_EQ(FileVersion(personsDir + "\\Tavlo6.exe"), "6.0.1.0");
    const std::vector<std::string> runs = LoggedRuns();
    ASSERT_EQ(runs.size(), 2u) << ReadFileText(kLog);
    EXPECT_NE(runs[1].find("-s -allusers -mode all -folder \"" + machineDir + "\""), std::string::npos) << runs[1];
}

}  // namespace
