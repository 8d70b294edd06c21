// The uninstaller of an unpacked release: TavUnInst.exe lies beside
// setup.exe and the manifest TavUnInst.log, as it lies in an install
// folder. Started there, it and any self-deleting copy pointed at it remove
// nothing: neither the release nor the product installed elsewhere. An
// installation whose registration is gone is still removed by its own
// uninstaller, from its install log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected.h"
#include "installation.h"
#include "prefix_snapshot.h"
#include "process_runner.h"
#include "sandbox.h"
#include "uninstall_run.h"

using namespace testing_support;

namespace {

using Lines = std::vector<std::string>;

const char kRelease[] = "C:\\rel";

const char* const kRegistration[] = {expected::kProductKey, expected::kAppPathKey,
                                     expected::kUninstallKey};

class ReleaseFolder : public ::testing::Test {
protected:
    void SetUp() override { CopyRelease(kRelease); }

    // Runs commandLine and expects that it changed no file of drive C: and
    // no registration, started no copy and left nothing to the next start
    // of Windows but the deletion of copy (the self-deleting copy run, if
    // any), showing the refusal unless silent.
    void ExpectRefused(const std::string& commandLine, bool silent, const std::string& copy = "") {
        SCOPED_TRACE(commandLine);
        const PrefixSnapshot before = TakeFileSnapshot("C:");
        Lines pending = PendingFileOperations();
        if (!copy.empty()) pending.insert(pending.end(), {"\\??\\" + copy, ""});
        bool registered[3];
        for (int i = 0; i < 3; ++i) registered[i] = RegKeyExists(HKEY_LOCAL_MACHINE, kRegistration[i]);

        RunOptions options;
        options.answers = {IDOK};
        options.settleMs = 3000;  // a copy started by mistake would show itself
        RunResult r = RunProgram(commandLine, options);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1603u) << "nothing was removed";
        if (silent) {
            EXPECT_TRUE(r.dialogs.empty()) << r.dialogs[0].text;
        } else {
            ASSERT_EQ(r.dialogs.size(), 1u);
            EXPECT_EQ(r.dialogs[0].caption, expected::kCaption);
            EXPECT_EQ(r.dialogs[0].text, expected::kNotTheInstallation);
        }
        EXPECT_EQ(CompareSnapshots(before, TakeFileSnapshot("C:")), Lines{});
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(RegKeyExists(HKEY_LOCAL_MACHINE, kRegistration[i]), registered[i]) << kRegistration[i];
        EXPECT_EQ(PendingFileOperations(), pending);
    }

    // A self-deleting copy as the uninstaller would make it, in the
    // temporary folder.
    std::string PlaceCopy() {
        const std::string copy = TempPath() + "uni5A.tmp";
        EXPECT_TRUE(CopyFileA((std::string(kRelease) + "\\setup.exe").c_str(), copy.c_str(), FALSE));
        return copy;
    }

    const std::string m_uninstaller = std::string(kRelease) + "\\TavUnInst.exe";
};

// With the product installed elsewhere: the release's uninstaller, and a
// copy pointed at it, would have deleted the release's files and the
// product's registration, orphaning the installation.
TEST_F(ReleaseFolder, UninstallerBesideSetupLeavesReleaseAndInstallation) {
    ASSERT_EQ(RunSetup(kRelease, "-s").exitCode, 0u);
    const std::string dir = DefaultInstallDir();
    ASSERT_TRUE(FileExists(dir + "\\TavUnInst.exe"));

    ExpectRefused("\"" + m_uninstaller + "\" -s", true);
    ExpectRefused("\"" + m_uninstaller + "\"", false);
    const std::string copy = PlaceCopy();
    ExpectRefused("\"" + copy + "\" -delself \"" + m_uninstaller + "\" -s", true, copy);
    ExpectRefused("\"" + copy + "\" -delself \"" + m_uninstaller + "\"", false, copy);

    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
    EXPECT_TRUE(FileExists(dir + "\\TavUnInst.log"));
}

// Nothing installed: the folder holds the setup program, the same file as
// the uninstaller, so it is a release and not an installation.
TEST_F(ReleaseFolder, UninstallerBesideSetupRemovesNothingWithoutAnInstallation) {
    ExpectRefused("\"" + m_uninstaller + "\" -s", true);
    const std::string copy = PlaceCopy();
    ExpectRefused("\"" + copy + "\" -delself \"" + m_uninstaller + "\" -s", true, copy);
    EXPECT_TRUE(FileExists(m_uninstaller));
}

// An installation whose registration is gone: its own uninstaller still
// removes what its install log names.
TEST_F(ReleaseFolder, InstallationWithoutRegistrationIsStillRemoved) {
    ASSERT_EQ(RunSetup(kRelease, "-s").exitCode, 0u);
    const std::string dir = DefaultInstallDir();
    for (const char* key : kRegistration) DeleteRegTree(HKEY_LOCAL_MACHINE, key);

    UninstallRun run = RunUninstaller("\"" + dir + "\\TavUnInst.exe\" -s", "C:\\", {});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.uninstallerExit, 0u);
    EXPECT_EQ(run.copyExit, 0u);
    EXPECT_FALSE(FolderExists(dir)) << ::testing::PrintToString(ListFolder(dir));
    EXPECT_FALSE(FolderExists(ShellFolder("Common Programs") + "\\Tavelon 6"));
    EXPECT_TRUE(FileExists(m_uninstaller)) << "the release stays";
}

}  // namespace
