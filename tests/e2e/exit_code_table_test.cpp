// The exit-code table of docs/program.md, row by row: each row is a real run of
// setup.exe or TavUnInst.exe in the test's own prefix, and the whole 32-bit
// code it ends with. One test case per row, so that each row has a prefix of
// its own; the rows themselves are the table below.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser.h"
#include "expected.h"
#include "instance_helpers.h"
#include "installation.h"
#include "platform/handles.h"
#include "release_copy_test.h"
#include "sandbox.h"
#include "uninstall_run.h"

using namespace testing_support;

namespace {

enum class Role { kInstaller, kUninstaller };

struct Row {
    const char* name;  // the test case's name
    Role role;
    DWORD code;
    const char* what;
};

// The table of docs/program.md. Cancel in the wizard (1602) also has its window test:
// window.WizardFrame... and e2e.InstallTest.InteractiveRunCancelledInTheWizardIsAbandoned.
const Row kTable[] = {
    {"Installer0Installed", Role::kInstaller, 0, "a fresh silent install"},
    {"Installer1DamagedSetup", Role::kInstaller, 1, "no manifest beside setup.exe"},
    {"Installer1602VersionQuestionNo", Role::kInstaller, 1602, "No to the same-version question"},
    {"Installer1602WizardCancelled", Role::kInstaller, 1602, "Cancel, then Yes, in the wizard"},
    {"Installer1602RunningInstancesNo", Role::kInstaller, 1602, "No to the running-instances question"},
    {"Installer1602RightsDeclined", Role::kInstaller, 1602,
     "-s for all users without rights, the prompt for them declined (test build)"},
    {"Installer1603EntryNotPlaced", Role::kInstaller, 1603, "a manifest entry whose file is missing"},
    {"Installer1603QuietWithoutRights", Role::kInstaller, 1603,
     "-quiet for all users without rights: nothing asked (test build)"},
    {"Installer1639BothModes", Role::kInstaller, 1639, "-allusers with -currentuser"},
    {"Installer3010HeldFileRenamedAside", Role::kInstaller, 3010, "a mapped Tavlo6.exe moved to .old"},
    {"Installer3010HeldFileSwappedAtRestart", Role::kInstaller, 3010,
     "readme.txt held without delete or write sharing: readme.txt.new swapped in at the restart"},
    {"Installer3010HeldFileWaitsForTheSignIn", Role::kInstaller, 3010,
     "-currentuser, readme.txt held: readme.txt.new moved in at the person's next sign-in"},
    {"Uninstaller0HandedOver", Role::kUninstaller, 0, "silent removal handed to its copy"},
    {"Uninstaller1602ConfirmationRefused", Role::kUninstaller, 1602, "No to the confirmation"},
    {"Uninstaller1603CopyNotStarted", Role::kUninstaller, 1603, "no temporary copy can be made"},
    {"Uninstaller0WaitedRemovalDone", Role::kUninstaller, 0, "-wait: the removal completed"},
    {"Uninstaller1603WaitedRemovalFailed", Role::kUninstaller, 1603,
     "-wait: the uninstall entry could not be deleted"},
};

const Row& TableRow(const char* name) {
    for (const Row& row : kTable)
        if (std::string(row.name) == name) return row;
    ADD_FAILURE() << "no row " << name;
    return kTable[0];
}

class ExitCodeTable : public ReleaseCopyTest {
protected:

    void Install() { ASSERT_EQ(RunSetup(source, "-s").exitCode, 0u); }

    // setup.exe of the test build whose seam stands in for what Wine can't
    // produce ("norights": no administrator rights; "declined": the prompt
    // for them declined).
    void UseVariant(const char* variant) {
        ASSERT_TRUE(CopyFileA((VariantsDir() + "\\" + variant + "\\setup.exe").c_str(),
                              (source + "\\setup.exe").c_str(), FALSE));
    }

    std::string Uninstaller() const { return "\"" + dir + "\\TavUnInst.exe\""; }

    // Checks the run's code against the table row; the code is read in full
    // (GetExitCodeProcess), so 1602 is not taken for its low byte 66.
    void Expect(const char* rowName, const RunResult& r) {
        const Row& row = TableRow(rowName);
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(r.finished) << "the run did not end";
        EXPECT_EQ(r.exitCode, row.code);
    }

};

TEST_F(ExitCodeTable, Installer0Installed) {
    Expect("Installer0Installed", RunSetup(source, "-s"));
    EXPECT_TRUE(FileExists(dir + "\\Tavlo6.exe"));
}

TEST_F(ExitCodeTable, Installer1DamagedSetup) {
    ASSERT_TRUE(DeleteFileA((source + "\\TavUnInst.log").c_str()));
    Expect("Installer1DamagedSetup", RunSetup(source, "-s", {IDOK}));
    EXPECT_FALSE(FolderExists(dir));
}

TEST_F(ExitCodeTable, Installer1602VersionQuestionNo) {
    Install();
    Expect("Installer1602VersionQuestionNo", RunSetup(source, "", {IDNO}));
}

TEST_F(ExitCodeTable, Installer1602WizardCancelled) {
    Expect("Installer1602WizardCancelled", RunSetup(source, "", {IDCANCEL, IDYES}));
    EXPECT_FALSE(FolderExists(dir));
}

TEST_F(ExitCodeTable, Installer1602RunningInstancesNo) {
    // The product runs from a folder of its own and joins the instance list.
    const std::string running = "C:\\running";
    ASSERT_TRUE(CreateDirectoryA(running.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA((source + "\\Tavlo6.exe").c_str(), (running + "\\Tavlo6.exe").c_str(), FALSE));
    const std::string record = running + "\\record.txt";
    ChildProcess product(running + "\\Tavlo6.exe", "",
                         EnvList{{"TAVLO6_RECORD", record}, {"TAVLO6_KEEP_OPEN", "1"}});
    ASSERT_TRUE(product.started());
    ASSERT_TRUE(WaitUntil([&] { return FileHasLine(record, RecordLine("started", product.pid())); }));

    // "-s" alone still asks (closing without asking needs it from the second
    // argument on); No, then OK to "setup aborted".
    RunResult r = RunSetup(source, "-s", {IDNO, IDOK});
    Expect("Installer1602RunningInstancesNo", r);
    EXPECT_EQ(r.dialogs.size(), 2u);
    EXPECT_EQ(product.ExitCode(), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_FALSE(FolderExists(dir));
}

TEST_F(ExitCodeTable, Installer1602RightsDeclined) {
    UseVariant("declined");
    const RunResult r = RunSetup(source, "-s");
    Expect("Installer1602RightsDeclined", r);
    EXPECT_TRUE(r.dialogs.empty());  // the prompt is Windows' own
    EXPECT_FALSE(FolderExists(dir));
}

TEST_F(ExitCodeTable, Installer1603QuietWithoutRights) {
    UseVariant("norights");
    const RunResult r = RunSetup(source, "-quiet");
    Expect("Installer1603QuietWithoutRights", r);
    EXPECT_TRUE(r.dialogs.empty());
    EXPECT_FALSE(FolderExists(dir));
}

TEST_F(ExitCodeTable, Installer1639BothModes) {
    const RunResult r = RunSetup(source, "-s -allusers -currentuser");
    Expect("Installer1639BothModes", r);
    EXPECT_FALSE(FolderExists(dir));
    EXPECT_FALSE(FolderExists(PersonsDefaultInstallDir()));
}

TEST_F(ExitCodeTable, Installer1603EntryNotPlaced) {
    ASSERT_TRUE(DeleteFileA((source + "\\readme.txt").c_str()));
    Expect("Installer1603EntryNotPlaced", RunSetup(source, "-s"));
    EXPECT_TRUE(FileExists(dir + "\\Tavlo6.exe"));  // the rest was placed
}

TEST_F(ExitCodeTable, Installer3010HeldFileRenamedAside) {
    Install();
    // The new release's product differs (one that holds the same bytes
    // already is left as it is, in use or not).
    ASSERT_TRUE(CopyFileA((VariantsDir() + "\\6.0.2.0\\Tavlo6.exe").c_str(), (source + "\\Tavlo6.exe").c_str(),
                          FALSE));
    // Mapped as an image, as by a running process: renamed, not deleted.
    platform::Module image(
        LoadLibraryExA((dir + "\\Tavlo6.exe").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    ASSERT_TRUE(image.valid());
    Expect("Installer3010HeldFileRenamedAside", RunSetup(source, "-s"));
    EXPECT_TRUE(FileExists(dir + "\\Tavlo6.exe.old"));
}

TEST_F(ExitCodeTable, Installer3010HeldFileSwappedAtRestart) {
    Install();
    WriteFileText(source + "\\readme.txt", "readme of the new release");
    // Neither delete nor write sharing: it can't be renamed, deleted or
    // overwritten (Wine would let a copy overwrite a file shared for writing).
    platform::KernelHandle held(CreateFileA((dir + "\\readme.txt").c_str(), GENERIC_READ,
                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.valid());
    Expect("Installer3010HeldFileSwappedAtRestart", RunSetup(source, "-s"));
    EXPECT_EQ(ReadFileText(dir + "\\readme.txt.new"), "readme of the new release");
    held.reset();
    SimulateRestart();
    EXPECT_EQ(ReadFileText(dir + "\\readme.txt"), "readme of the new release");
    EXPECT_FALSE(FileExists(dir + "\\readme.txt.new"));
}

TEST_F(ExitCodeTable, Installer3010HeldFileWaitsForTheSignIn) {
    const std::string persons = PersonsDefaultInstallDir();
    ASSERT_EQ(RunSetup(source, "-s -currentuser").exitCode, 0u);
    WriteFileText(source + "\\readme.txt", "readme of the new release");
    platform::KernelHandle held(CreateFileA((persons + "\\readme.txt").c_str(), GENERIC_READ,
                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.valid());
    Expect("Installer3010HeldFileWaitsForTheSignIn", RunSetup(source, "-s -currentuser"));
    EXPECT_EQ(ReadFileText(persons + "\\readme.txt.new"), "readme of the new release");
    EXPECT_FALSE(FolderExists(dir));
}

TEST_F(ExitCodeTable, Uninstaller0HandedOver) {
    Install();
    // Followed through both processes: the copy ends too, with 0.
    UninstallRun run = RunUninstaller(Uninstaller() + " -s", "", {});
    RunResult r;
    r.finished = run.uninstallerExit != STILL_ACTIVE;
    r.exitCode = run.uninstallerExit;
    Expect("Uninstaller0HandedOver", r);
    EXPECT_EQ(run.copyExit, 0u);
}

TEST_F(ExitCodeTable, Uninstaller1602ConfirmationRefused) {
    Install();
    RunOptions options;
    options.answers = {IDNO};
    Expect("Uninstaller1602ConfirmationRefused", RunProgram(Uninstaller(), options));
    EXPECT_TRUE(FileExists(dir + "\\TavUnInst.exe"));
}

TEST_F(ExitCodeTable, Uninstaller1603CopyNotStarted) {
    Install();
    // The temporary folder the uninstaller inherits doesn't exist: no copy.
    SetEnvironmentVariableA("TMP", "C:\\no-such-folder");
    SetEnvironmentVariableA("TEMP", "C:\\no-such-folder");
    RunResult r = RunProgram(Uninstaller() + " -s");
    Expect("Uninstaller1603CopyNotStarted", r);
    EXPECT_TRUE(FileExists(dir + "\\TavUnInst.exe"));
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
}

TEST_F(ExitCodeTable, Uninstaller0WaitedRemovalDone) {
    Install();
    Expect("Uninstaller0WaitedRemovalDone", RunProgram(Uninstaller() + " -s -wait"));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
}

TEST_F(ExitCodeTable, Uninstaller1603WaitedRemovalFailed) {
    Install();
    // A subkey keeps the uninstall entry: the removal deletes only the key itself.
    RegSet(HKEY_LOCAL_MACHINE, std::string(expected::kUninstallKey) + "\\Held", "x", "y");
    Expect("Uninstaller1603WaitedRemovalFailed", RunProgram(Uninstaller() + " -s -wait"));
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
    EXPECT_FALSE(FileExists(dir + "\\Tavlo6.exe"));  // the rest went
}

}  // namespace
