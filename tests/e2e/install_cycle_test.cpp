// The whole life of an installation: the real setup.exe installs the sample
// release silently, and the uninstaller it installed removes it again, so
// that after the next start of Windows nothing of it is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected.h"
#include "installation.h"
#include "prefix_snapshot.h"
#include "sandbox.h"
#include "uninstall_run.h"

using namespace testing_support;

namespace {

const char kPendingOperations[] =
    "HKLM\\System\\CurrentControlSet\\Control\\Session Manager [PendingFileRenameOperations]";


// What the install places into its folder.
const char* const kInstalledFiles[] = {
    "Tavlo6.exe", "TavUnInst.exe", "TavUnInst.log", "Tavlo6Man.chm", "readme.txt",
    "HomePage.url", "License.txt", "Samples\\Harbour.tvs", "Samples\\Sunset.tvs",
};

// The registry values the install writes, all below HKEY_LOCAL_MACHINE.
struct Registered {
    const char* key;
    const char* value;
};
const Registered kRegistered[] = {
    {expected::kProductKey, "AllUsers"},      {expected::kProductKey, "Path"},
    {expected::kProductKey, "Language"},
    {expected::kAppPathKey, ""},              {expected::kUninstallKey, "Contact"},
    {expected::kUninstallKey, "DisplayName"}, {expected::kUninstallKey, "DisplayVersion"},
    {expected::kUninstallKey, "Publisher"},   {expected::kUninstallKey, "UninstallString"},
    {expected::kUninstallKey, "URLInfoAbout"},
    // The details deployment tools read.
    {expected::kUninstallKey, "DisplayIcon"},   {expected::kUninstallKey, "InstallLocation"},
    {expected::kUninstallKey, "InstallDate"},   {expected::kUninstallKey, "EstimatedSize"},
    {expected::kUninstallKey, "NoModify"},      {expected::kUninstallKey, "NoRepair"},
    {expected::kUninstallKey, "QuietUninstallString"},
};

// The sample release installed silently with its defaults: for all users,
// in the program-files folder, with the group and the desktop shortcut.
class InstalledProduct : public ::testing::Test {
protected:
    void SetUp() override {
        BeforeInstall();
        RunResult r = RunSetup(CopyRelease("C:\\src"), "-s");
        ASSERT_TRUE(r.finished);
        ASSERT_TRUE(r.dialogs.empty()) << r.dialogs[0].text;

        m_installDir = DefaultInstallDir();
        ASSERT_NE(m_installDir.find(' '), std::string::npos) << m_installDir;
        m_uninstaller = m_installDir + "\\TavUnInst.exe";
        m_group = ShellFolder("Common Programs") + "\\Tavelon 6";
        for (const char* name : {"Tavelon 6", "Tavelon 6 Help", "Read about Tavelon 6", "Uninstall Tavelon 6"})
            m_links.push_back(m_group + "\\" + name + ".lnk");
        m_links.push_back(ShellFolder("Common Desktop") + "\\Tavelon 6.lnk");
        ExpectInstalled();
        ASSERT_FALSE(HasFailure()) << "the install is incomplete";
    }

    virtual void BeforeInstall() {}

    // Runs the installed uninstaller with arguments and follows it and its
    // temporary copy to their end.
    UninstallRun Uninstall(const std::string& arguments, std::vector<int> answers) {
        UninstallRun run = RunUninstaller("\"" + m_uninstaller + "\"" + arguments, "", std::move(answers));
        EXPECT_TRUE(run.started) << "the uninstaller didn't start";
        return run;
    }

    void ExpectInstalled() {
        for (const char* name : kInstalledFiles) EXPECT_TRUE(FileExists(m_installDir + "\\" + name)) << name;
        for (const std::string& link : m_links) EXPECT_TRUE(FileExists(link)) << link;
        for (const Registered& r : kRegistered) {
            bool exists = false;
            RegValue(HKEY_LOCAL_MACHINE, r.key, r.value, &exists);
            EXPECT_TRUE(exists) << r.key << " [" << r.value << "]";
        }
    }

    // Everything the install made is gone; the install folder is left to
    // the caller, since a file the logs don't name keeps it.
    void ExpectRemoved() {
        for (const char* name : kInstalledFiles) EXPECT_FALSE(FileExists(m_installDir + "\\" + name)) << name;
        EXPECT_FALSE(FolderExists(m_installDir + "\\Samples"));
        for (const std::string& link : m_links) EXPECT_FALSE(FileExists(link)) << link;
        EXPECT_FALSE(FolderExists(m_group));
        for (const char* key : {expected::kProductKey, expected::kMakerKey, expected::kAppPathKey, expected::kUninstallKey})
            EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, key)) << key;
    }

    // The copy can't delete its own file: the next start of Windows does.
    void ExpectCopyDeletedAtRestart(const UninstallRun& run) {
        EXPECT_TRUE(FileExists(run.copyPath)) << run.copyPath;
        SimulateRestart();
        EXPECT_FALSE(FileExists(run.copyPath)) << run.copyPath;
    }

    std::string m_installDir;
    std::string m_uninstaller;
    std::string m_group;
    std::vector<std::string> m_links;
};

TEST_F(InstalledProduct, SilentRemoval) {
    UninstallRun run = Uninstall(" -s", {});
    ExpectCompleteRun(run, m_uninstaller, true);

    ExpectRemoved();
    EXPECT_FALSE(FolderExists(m_installDir));
    ExpectCopyDeletedAtRestart(run);
}

TEST_F(InstalledProduct, InteractiveRemovalAsksAndReports) {
    UninstallRun run = Uninstall("", {IDYES, IDOK});
    ExpectCompleteRun(run, m_uninstaller, false);

    ExpectRemoved();
    EXPECT_FALSE(FolderExists(m_installDir));
    ExpectCopyDeletedAtRestart(run);
}

TEST_F(InstalledProduct, NoToTheQuestionChangesNothing) {
    const PrefixSnapshot installed = TakePrefixSnapshot();

    UninstallRun run = Uninstall("", {IDNO});

    ASSERT_EQ(run.dialogs.size(), 1u);
    EXPECT_EQ(run.dialogs[0].text, expected::kConfirmUninstall);
    EXPECT_EQ(run.dialogs[0].pressed, IDNO);
    EXPECT_TRUE(run.copyPath.empty()) << run.copyPath;
    ExpectInstalled();
    // No temporary copy either: not a file, not a pending operation.
    EXPECT_EQ(CompareSnapshots(installed, TakePrefixSnapshot()), std::vector<std::string>{});
}

TEST_F(InstalledProduct, FileNoLogNamesKeepsTheInstallFolder) {
    WriteFileText(m_installDir + "\\MyPicture.tvs", "made by the product");

    UninstallRun run = Uninstall(" -s", {});
    EXPECT_EQ(run.copyExit, 0u);

    ExpectRemoved();
    EXPECT_EQ(ListFolder(m_installDir), std::vector<std::string>{"MyPicture.tvs"});
}

// The same cycle, against a picture of the whole prefix taken before the
// install.
class RemovalLeavesNoTrace : public InstalledProduct {
protected:
    void BeforeInstall() override { m_pristine = TakePrefixSnapshot(); }
    PrefixSnapshot m_pristine;
};

TEST_F(RemovalLeavesNoTrace, PrefixIsAsBeforeTheInstallAfterTheRestart) {
    UninstallRun run = Uninstall(" -s", {});
    ASSERT_EQ(run.copyExit, 0u);
    ASSERT_FALSE(run.copyPath.empty());

    // Until the restart, only the copy is left: its file in its folder, and
    // their deletion registered with the system's delayed operations, by the
    // uninstaller as it wrote the copy and by the copy as it started.
    PrefixSnapshot removed = TakePrefixSnapshot();
    const std::string folder = run.copyPath.substr(0, run.copyPath.find_last_of('\\'));
    EXPECT_EQ(CompareSnapshots(m_pristine, removed),
              (std::vector<std::string>{"+ " + folder, "+ " + run.copyPath, std::string("+ ") + kPendingOperations}));
    const std::string deletion = "\\??\\" + run.copyPath;
    EXPECT_EQ(removed[kPendingOperations], "multi:" + deletion + "||\\??\\" + folder + "||" + deletion);

    // No difference is expected after it. The maker key went with the product
    // key, its only subkey; the group and install folders were empty once
    // the logged items were gone; the shell kept no trace of the shortcuts
    // saved through its link object; nothing was written to WININIT.INI,
    // since the system took the delayed deletion.
    SimulateRestart();
    EXPECT_EQ(CompareSnapshots(m_pristine, TakePrefixSnapshot()), std::vector<std::string>{});
}

// A removal stopped part-way, then a silent repair: the removal deletes the
// uninstaller's file, then the registration key by key in this order, and
// may stop after any of them. The repair must give what the clean install
// gave: the same registration (its install mode above all), install log
// and shortcuts, for all users.
TEST_F(InstalledProduct, RepairAfterAnInterruptedRemovalKeepsTheInstallMode) {
    std::vector<std::string> registered;
    for (const Registered& r : kRegistered) registered.push_back(RegValue(HKEY_LOCAL_MACHINE, r.key, r.value));
    ASSERT_EQ(registered[0], "B");
    const std::string log = ReadFileText(m_installDir + "\\TavUnInst.log");
    const std::string userPrograms = ShellFolder("Programs");
    const std::vector<std::string> userProgramsBefore = ListFolder(userPrograms);
    const std::string userDesktopLink = ShellFolder("Desktop") + "\\Tavelon 6.lnk";

    struct Removed {
        HKEY root;
        const char* key;
    };
    // The keys the removal takes, in its order (those the install doesn't
    // write left out: the current user's, the other profiles', the
    // document type's).
    const Removed order[] = {
        {HKEY_LOCAL_MACHINE, expected::kProductKey},
        {HKEY_LOCAL_MACHINE, expected::kMakerKey},
        {HKEY_LOCAL_MACHINE, expected::kUninstallKey},
        {HKEY_LOCAL_MACHINE, expected::kAppPathKey},
    };
    const std::string source = "C:\\src";
    for (size_t stop = 0; stop <= sizeof order / sizeof order[0]; ++stop) {
        SCOPED_TRACE("stopped after " + std::to_string(stop) + " keys");
        ASSERT_TRUE(DeleteFileA(m_uninstaller.c_str()));
        for (size_t i = 0; i < stop; ++i) DeleteRegTree(order[i].root, order[i].key);

        RunResult r = RunSetup(source, "-s");
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0u);
        EXPECT_TRUE(r.dialogs.empty()) << r.dialogs[0].text;

        for (size_t i = 0; i < registered.size(); ++i)
            EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, kRegistered[i].key, kRegistered[i].value), registered[i])
                << kRegistered[i].key << " [" << kRegistered[i].value << "]";
        EXPECT_EQ(ReadFileText(m_installDir + "\\TavUnInst.log"), log);
        ExpectInstalled();
        EXPECT_EQ(ListFolder(userPrograms), userProgramsBefore) << "nothing in the current user's start menu";
        EXPECT_FALSE(FileExists(userDesktopLink));
    }
}

}  // namespace
