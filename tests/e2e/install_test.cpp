// The real setup.exe of the sample release, run silently in the test's own
// Wine prefix: the files, install log, shortcuts and registry values it
// leaves, over a fresh machine and over an existing installation.
#include <gtest/gtest.h>

#include "expected.h"
#include "browser.h"
#include "installation.h"
#include "platform/handles.h"
#include "sandbox.h"

using namespace testing_support;

namespace {


// Calls RegValue without its optional exists flag, so a missing value can't be told from an empty
// one here. The failing-install rows compare with "" for a key that must not be there, and use
// RegKeyExists where the presence of a key matters.
std::string Hklm(const char* key, const char* value) {
    return RegValue(HKEY_LOCAL_MACHINE, key, value);
}

// Gives each test its own copy of the release in source, which the test may damage or update
// before it runs setup. Setup and the product it starts are child processes that inherit this
// process's environment, so variables set in a test reach them.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallBrowserStandIn();
        // A null value deletes the variable. Without this, an sfxname from the surroundings or
        // from an earlier test in the same process would reach setup; only the test that sets it
        // again wants it.
        SetEnvironmentVariableA("sfxname", nullptr);
        source = CopyRelease("C:\\src");
    }
    // A run with -runafter leaves the product running after setup has ended. TearDown also runs
    // after a failed ASSERT, so the process is ended in that case too.
    void TearDown() override { KillProcesses("Tavlo6.exe"); }

    std::string source;
};

TEST_F(InstallTest, FreshSilentInstallForAllUsers) {
    // Only the settings file is created in this folder, not the archive that sfxname names. The
    // Tavlo6.ini found later in the install folder shows that setup looks in the folder part of
    // that path.
    CreateDirectoryA("C:\\Downloads", nullptr);
    WriteFileText("C:\\Downloads\\Tavlo6.ini", "[Prepared]\r\nTheme=Dark\r\n");
    SetEnvironmentVariableA("sfxname", "C:\\Downloads\\setup-archive.exe");

    RunResult r = RunSetup(source, "-s");
    // Ends the test here if the run never finished, since its exit code and dialogs would then say
    // nothing about setup.
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(r.dialogs.empty());

    const std::string dir = DefaultInstallDir();
    // The whole list is compared, so a stray file fails the test as much as a missing one. The
    // names are in byte order, capitals first: TavUnInst comes before Tavlo6, and readme.txt is
    // last. agreement.txt is absent because it is placed under the name License.txt.
    EXPECT_EQ(ListFolder(dir),
              (std::vector<std::string>{"HomePage.url", "License.txt", "Samples", "TavUnInst.exe",
                                        "TavUnInst.log", "Tavlo6.exe", "Tavlo6.ini", "Tavlo6Man.chm",
                                        "readme.txt"}));
    EXPECT_EQ(ListFolder(dir + "\\Samples"), (std::vector<std::string>{"Harbour.tvs", "Sunset.tvs"}));
    EXPECT_EQ(ReadFileText(dir + "\\License.txt"), ReadFileText(source + "\\agreement.txt"));
    EXPECT_EQ(ReadFileText(dir + "\\Tavlo6.ini"), "[Prepared]\r\nTheme=Dark\r\n");

    // The log: the manifest, an empty line, the group folder, each shortcut.
    const std::string group = ShellFolder("Common Programs") + "\\Tavelon 6";
    const std::string desktop = ShellFolder("Common Desktop") + "\\Tavelon 6.lnk";
    // The vector has the same name as the namespace expected. The expected::k... constants further
    // down still resolve, because a name in front of :: is looked up without regard to variables.
    std::vector<std::string> expected = ReadLines(source + "\\TavUnInst.log");
    // The first element has to be a std::string and not "": the list's type is deduced from its
    // elements, and the others are std::string results of +.
    for (const std::string& line :
         {std::string(), "Made Dir: " + group, "Shell Link: " + group + "\\Tavelon 6.lnk",
          "Shell Link: " + group + "\\Tavelon 6 Help.lnk",
          "Shell Link: " + group + "\\Read about Tavelon 6.lnk",
          "Shell Link: " + group + "\\Uninstall Tavelon 6.lnk", "Shell Link: " + desktop})
        expected.push_back(line);
    EXPECT_EQ(ReadLines(dir + "\\TavUnInst.log"), expected);
    // Checks the raw text, line ends included: the first CRLF ends the manifest's last line, the
    // second is the empty line that separates the manifest from what setup adds.
    EXPECT_EQ(ReadFileText(dir + "\\TavUnInst.log").find("\r\n\r\nMade Dir: ") != std::string::npos, true);

    // Only the two links to the product have a working folder, and it is expected with the
    // variable unexpanded, so that it is resolved for whoever opens the shortcut and not for the
    // user who ran setup.
    struct Link {
        std::string path, target, workingFolder;
    } links[] = {
        {group + "\\Tavelon 6.lnk", dir + "\\Tavlo6.exe", "%APPDATA%"},
        {group + "\\Tavelon 6 Help.lnk", dir + "\\Tavlo6Man.chm", ""},
        {group + "\\Read about Tavelon 6.lnk", dir + "\\readme.txt", ""},
        {group + "\\Uninstall Tavelon 6.lnk", dir + "\\TavUnInst.exe", ""},
        {desktop, dir + "\\Tavlo6.exe", "%APPDATA%"},
    };
    for (const Link& l : links) {
        SCOPED_TRACE(l.path);
        LinkInfo info = ReadLink(l.path);
        ASSERT_TRUE(info.loaded);
        EXPECT_EQ(info.target, l.target);
        EXPECT_EQ(info.workingFolder, l.workingFolder);
    }
    // The autostart shortcut is made only on request; SilentInstallOptions covers the run with
    // -autostart.
    EXPECT_FALSE(FileExists(ShellFolder("Common Startup") + "\\Tavelon 6.lnk"));

    // "B" is the mode for all users, "A" the one for a single user, which
    // ReinstallReusesFolderModeAndGroup writes here to turn the installation into a per-user one.
    EXPECT_EQ(Hklm(expected::kProductKey, "AllUsers"), "B");
    EXPECT_EQ(Hklm(expected::kProductKey, "Path"), dir);
    // The empty value name stands for the key's default value.
    EXPECT_EQ(Hklm(expected::kAppPathKey, ""), dir + "\\Tavlo6.exe");
    EXPECT_EQ(Hklm(expected::kUninstallKey, "Contact"), "Support");
    EXPECT_EQ(Hklm(expected::kUninstallKey, "DisplayName"), "Tavelon 6");
    EXPECT_EQ(Hklm(expected::kUninstallKey, "DisplayVersion"), "6.00.01");
    EXPECT_EQ(Hklm(expected::kUninstallKey, "Publisher"), "Orvane Technology LLC");
    // The quotes belong to the stored value: it is a command line, and the program-files path has
    // a space in it.
    EXPECT_EQ(Hklm(expected::kUninstallKey, "UninstallString"), "\"" + dir + "\\TavUnInst.exe\"");
    EXPECT_EQ(Hklm(expected::kUninstallKey, "URLInfoAbout"), "http://www.orvane.example");
    EXPECT_EQ(Hklm(expected::kUninstallKey, "DisplayIcon"), dir + "\\Tavlo6.exe");
    EXPECT_EQ(Hklm(expected::kUninstallKey, "InstallLocation"), dir);
    // With -wait the uninstaller's exit code tells how the removal ended. Without it, a silent run
    // ends with 0 as soon as the work is handed to the temporary copy.
    EXPECT_EQ(Hklm(expected::kUninstallKey, "QuietUninstallString"),
              "\"" + dir + "\\TavUnInst.exe\" -quiet -wait");
    // The date depends on the day of the run, so only its length is checked.
    EXPECT_EQ(Hklm(expected::kUninstallKey, "InstallDate").size(), 8u);
    // The placed files' sizes in KB, rounded up: the manifest's copies and
    // the manifest itself (the settings file is no manifest entry).
    unsigned long long bytes = 0;
    // Sizes come from the source folder, so License.txt is counted as agreement.txt. The manifest
    // must be measured there too: the installed TavUnInst.log is longer by the shortcut lines
    // setup added.
    for (const char* name : {"Tavlo6.exe", "TavUnInst.exe", "Tavlo6Man.chm", "readme.txt", "HomePage.url",
                             "agreement.txt", "Samples\\Harbour.tvs", "Samples\\Sunset.tvs", "TavUnInst.log"})
        bytes += ReadFileText(source + "\\" + name).size();
    {
        // Read through the API itself because the value's type matters here as well as its number.
        // The block closes the key at its end.
        platform::RegKey key;
        DWORD size = 0;
        DWORD data = 0;
        DWORD type = REG_NONE;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, expected::kUninstallKey, 0, KEY_READ, key.receive()),
                  ERROR_SUCCESS);
        // On input this is the buffer's capacity in bytes; the query replaces it with the number
        // of bytes it stored.
        size = sizeof data;
        ASSERT_EQ(RegQueryValueExA(key.get(), "EstimatedSize", nullptr, &type,
                                   reinterpret_cast<BYTE*>(&data), &size), ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        // Adding 1023 before the division rounds up: 1024 bytes give 1 KB, 1025 give 2.
        EXPECT_EQ(data, (bytes + 1023) / 1024);
    }
    // Written to the 32-bit view only.
    platform::RegKey native;
    // KEY_WOW64_64KEY asks for the 64-bit view whatever the bitness of the caller, so opening the
    // key must fail. This needs a 64-bit prefix: 32-bit Windows has a single view and ignores the
    // flag.
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, expected::kProductKey, 0, KEY_READ | KEY_WOW64_64KEY,
                            native.receive()),
              ERROR_SUCCESS);

    // Nothing signals that a page was not opened, so the test waits a fixed time in which a late
    // browser start would still be recorded.
    Sleep(500);
    EXPECT_TRUE(OpenedAddresses(0, 0).empty()) << "a silent install opens no web page";
}

TEST_F(InstallTest, SilentInstallOptions) {
    // The folder has to exist before the run, since -instdir is ignored when it names a missing
    // one.
    CreateDirectoryA("C:\\Apps", nullptr);
    // Setup inherits the variable and passes it on to the product, whose record file is how the
    // test learns that -runafter worked.
    SetEnvironmentVariableA("TAVLO6_RECORD", "C:\\product-record.txt");
    RunResult r = RunSetup(source, "-s -instdir C:\\Missing -instdir C:\\Apps\\ -nodeskico -autostart -runafter");
    ASSERT_TRUE(r.finished);

    const std::string dir = "C:\\Apps\\Tavelon 6";
    EXPECT_TRUE(FileExists(dir + "\\Tavlo6.exe"));
    EXPECT_EQ(Hklm(expected::kProductKey, "Path"), dir);
    EXPECT_FALSE(FileExists(ShellFolder("Common Desktop") + "\\Tavelon 6.lnk"));
    LinkInfo autostart = ReadLink(ShellFolder("Common Startup") + "\\Tavelon 6.lnk");
    ASSERT_TRUE(autostart.loaded);
    EXPECT_EQ(autostart.target, dir + "\\Tavlo6.exe");

    // -runafter: the product was started from its folder.
    for (int i = 0; i < 100 && ReadFileText("C:\\product-record.txt").empty(); ++i) Sleep(100);
    // rfind with position 0 can match only at the start, so this is a prefix test. If the product
    // wrote nothing within the ten seconds of polling, the text is empty, rfind returns npos and
    // the check fails.
    EXPECT_EQ(ReadFileText("C:\\product-record.txt").rfind("started ", 0), 0u);
}

TEST_F(InstallTest, InstallDirOptionNamingMissingFolderIsIgnored) {
    RunResult r = RunSetup(source, "-s -instdir C:\\Apps -instdir C:\\Missing");
    ASSERT_TRUE(r.finished);
    // The run falls back to the default folder instead of creating the one named.
    EXPECT_TRUE(FileExists(DefaultInstallDir() + "\\Tavlo6.exe"));
    EXPECT_FALSE(FolderExists("C:\\Apps\\Tavelon 6"));
}

TEST_F(InstallTest, ReinstallReusesFolderModeAndGroup) {
    ASSERT_TRUE(RunSetup(source, "-s").finished);
    const std::string dir = DefaultInstallDir();
    ASSERT_TRUE(FileExists(dir + "\\TavUnInst.log"));

    // Make the existing installation a per-user one in a nested group.
    const std::string oldGroup = ShellFolder("Common Programs") + "\\Tavelon 6";
    const std::string userPrograms = ShellFolder("Programs");
    const std::string nested = userPrograms + "\\Tools\\Tavelon 6";
    // CreateDirectoryA makes one level at a time, so Tools must come before the group inside it.
    CreateDirectoryA((userPrograms + "\\Tools").c_str(), nullptr);
    CreateDirectoryA(nested.c_str(), nullptr);
    WriteFileText(nested + "\\Old.lnk", "old shortcut");
    // The line is appended, so the log still names the all-users group and its shortcuts, which
    // setup has to remove. It is the only line in the log that names the nested group, where the
    // new shortcuts are expected.
    WriteFileText(dir + "\\TavUnInst.log",
                  ReadFileText(dir + "\\TavUnInst.log") + "Shell Link: " + nested + "\\Old.lnk\r\n");
    // The mode is changed in the registry only; the all-users shortcuts of the first run stay in
    // place, so the second run has something to clear away.
    RegSet(HKEY_LOCAL_MACHINE, expected::kProductKey, "AllUsers", "A");
    WriteFileText(dir + "\\Tavlo5Notes.txt", "obsolete");
    WriteFileText(dir + "\\Mine.txt", "a file of the user");

    // Options are ignored over an existing installation.
    CreateDirectoryA("C:\\Elsewhere", nullptr);
    // Each option contradicts what is expected below: another folder, no desktop shortcut,
    // autostart, all users. If one were obeyed, a check would fail.
    RunResult r = RunSetup(source, "-s -instdir C:\\Elsewhere -nodeskico -autostart -allusers");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u) << "no file was in use";
    EXPECT_TRUE(r.dialogs.empty());
    EXPECT_FALSE(FolderExists("C:\\Elsewhere\\Tavelon 6"));

    // The old shortcuts are gone, with the all-users group folder.
    EXPECT_FALSE(FolderExists(oldGroup));
    EXPECT_FALSE(FileExists(nested + "\\Old.lnk"));
    EXPECT_FALSE(FileExists(ShellFolder("Common Desktop") + "\\Tavelon 6.lnk"));
    // The new ones are per user, in the recovered group; desktop yes, autostart no.
    EXPECT_TRUE(ReadLink(nested + "\\Tavelon 6.lnk").loaded);
    EXPECT_TRUE(ReadLink(ShellFolder("Desktop") + "\\Tavelon 6.lnk").loaded);
    EXPECT_FALSE(FileExists(ShellFolder("Startup") + "\\Tavelon 6.lnk"));
    EXPECT_EQ(Hklm(expected::kProductKey, "AllUsers"), "A");
    // "File Del: " of the new manifest applied; other files kept.
    EXPECT_FALSE(FileExists(dir + "\\Tavlo5Notes.txt"));
    EXPECT_TRUE(FileExists(dir + "\\Mine.txt"));

    std::vector<std::string> log = ReadLines(dir + "\\TavUnInst.log");
    std::vector<std::string> manifest = ReadLines(source + "\\TavUnInst.log");
    ASSERT_GT(log.size(), manifest.size() + 2);
    EXPECT_EQ(log[manifest.size() + 1], "Made Dir: " + nested);
    EXPECT_EQ(log.back(), "Shell Link: " + ShellFolder("Desktop") + "\\Tavelon 6.lnk");
}

TEST_F(InstallTest, SilentRunOverNewerVersionInstallsWithoutAsking) {
    std::string newer = CopyRelease("C:\\src-newer", "6.0.2.0");
    ASSERT_TRUE(RunSetup(newer, "-s").finished);
    const std::string dir = DefaultInstallDir();
    ASSERT_EQ(FileVersion(dir + "\\Tavlo6.exe"), "6.0.2.0");

    RunResult r = RunSetup(source, "-s");
    ASSERT_TRUE(r.finished);
    // The same situation without -s brings up the older-version question, as the next test shows.
    EXPECT_TRUE(r.dialogs.empty());
    EXPECT_EQ(FileVersion(dir + "\\Tavlo6.exe"), "6.0.1.0");
    EXPECT_EQ(Hklm(expected::kUninstallKey, "DisplayVersion"), "6.00.01");
}

TEST_F(InstallTest, VersionQuestionAnsweredNoChangesNothing) {
    struct Case {
        const char* installedVariant;  // "" for the release's own version
        std::string question;
    } cases[] = {
        {"", "Tavelon ver. 6.00.01.00 is already installed on this machine.\n\nWould you like to run "
             "this setup again to select different options or repair the files?"},
        {"6.0.2.0", "Tavelon v. 6.00.02.00 is already installed on this machine. You are trying to "
                    "install an older version 6.00.01.00 .\n\nDo you still want to continue?"},
    };
    const std::string dir = DefaultInstallDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        std::string installed = CopyRelease("C:\\src-installed", c.installedVariant);
        ASSERT_TRUE(RunSetup(installed, "-s").finished);
        const std::string logBefore = ReadFileText(dir + "\\TavUnInst.log");
        // A probe: a reinstall deletes this file because of the manifest's "File Del: " entry, so
        // finding it afterwards shows that setup stopped before touching the folder. It is written
        // anew in each row, since the second row's silent install removes the first one.
        WriteFileText(dir + "\\Tavlo5Notes.txt", "would be deleted by a reinstall");

        RunResult r = RunSetup(source, "", {IDNO});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1602u);
        // Exactly one dialog: No ends the run without a further message. The ASSERT also protects
        // the access to dialogs[0].
        ASSERT_EQ(r.dialogs.size(), 1u);
        EXPECT_EQ(r.dialogs[0].caption, "Tavelon Setup");
        EXPECT_EQ(r.dialogs[0].text, c.question);
        EXPECT_EQ(ReadFileText(dir + "\\TavUnInst.log"), logBefore);
        EXPECT_TRUE(FileExists(dir + "\\Tavlo5Notes.txt"));
        EXPECT_TRUE(OpenedAddresses(0, 0).empty());
    }
}

// An interactive run goes through the wizard; cancelled there (Cancel, then
// Yes to its confirmation), nothing is installed and the run reports 1602.
TEST_F(InstallTest, InteractiveRunCancelledInTheWizardIsAbandoned) {
    // The order of the rows matters: the fresh install must come first, because the second row
    // leaves an installation in the prefix. The answers are given to the dialogs in sequence, so
    // the second row needs one more, for the version question.
    struct Case {
        const char* note;
        bool installedBefore;
        std::vector<int> answers;
    } const cases[] = {
        {"fresh install", false, {IDCANCEL, IDYES}},
        {"same version again, Yes to the question", true, {IDYES, IDCANCEL, IDYES}},
    };
    const std::string dir = DefaultInstallDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        if (c.installedBefore) {
            ASSERT_EQ(RunSetup(source, "-s").exitCode, 0u);
        }
        const std::string logBefore = ReadFileText(dir + "\\TavUnInst.log");

        RunResult r = RunSetup(source, "", c.answers);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1602u);
        // Covers both rows: the folder must not appear after a cancelled fresh install, and must
        // remain after a cancelled repair. In the first row there is no log before or after, so
        // this check carries the proof there.
        EXPECT_EQ(FolderExists(dir), c.installedBefore);
        EXPECT_EQ(ReadFileText(dir + "\\TavUnInst.log"), logBefore);
        EXPECT_TRUE(OpenedAddresses(0, 0).empty());
    }
}

TEST_F(InstallTest, DamagedSetupStopsEvenWhenSilent) {
    struct Case {
        const char* note;
        const char* variant;
        bool removeManifest;
    } cases[] = {
        {"no manifest beside the setup", "", true},
        {"main program of major version 0", "0.9.0.0", false},
        {"main program without version", "none", false},
    };
    const std::string message =
        "This setup files are damaged, installation aborted.\n\nPlease download the product again "
        "from http://www.orvane.example and re-try the setup.";
    // The recorded addresses add up over the rows, since nothing clears them: the first row
    // expects one, the third three. The counter is raised before the call, which takes the number
    // expected so far.
    size_t opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        std::string damaged = CopyRelease(std::string("C:\\damaged-") + (c.removeManifest ? "m" : c.variant), c.variant);
        if (c.removeManifest) DeleteFileA((damaged + "\\TavUnInst.log").c_str());
        // The message comes up even with -s, so the run needs an answer to end.
        RunResult r = RunSetup(damaged, "-s", {IDOK});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1u);
        ASSERT_EQ(r.dialogs.size(), 1u);
        EXPECT_EQ(r.dialogs[0].text, message);
        std::vector<std::string> addresses = OpenedAddresses(++opened);
        // An ASSERT, because back() on an empty vector is undefined.
        ASSERT_EQ(addresses.size(), opened);
        EXPECT_EQ(addresses.back(), "http://www.orvane.example");
        EXPECT_FALSE(FolderExists(DefaultInstallDir()));
    }
}

// An entry that can't be placed is passed over and the install goes on to
// its end, but reports 1603. Each row is a fresh install: the previous
// row's folder, registration and shortcuts are removed first. A manifest
// that places no uninstaller leaves nothing registered and no shortcut:
// nothing could remove what it placed.
TEST_F(InstallTest, EntryThatCantBePlacedFailsTheInstall) {
    // uninstallerPlaced decides every expectation about registration and shortcuts in a row; the
    // exit code is 1603 in all of them.
    struct Case {
        const char* note;
        const char* missingFile;  // deleted from the release; null: the manifest is replaced
        const char* manifest;     // the manifest's new text when missingFile is null
        // The length is given explicitly because the binary text contains zero bytes: built from
        // the pointer alone, the string would end after 3 of its 16 bytes.
        size_t manifestSize;
        bool uninstallerPlaced;
    } const cases[] = {
        {"a copy's file missing", "readme.txt", nullptr, 0, true},
        {"a rename's source missing", "agreement.txt", nullptr, 0, true},
        {"a manifest without entries", nullptr, "", 0, false},
        {"a binary manifest", nullptr, "MZ\x90\0\3\0\0\0\x04\0\0\0\xff\xff\0\0", 16, false},
    };
    const std::string dir = DefaultInstallDir();
    const std::string group = ShellFolder("Common Programs") + "\\Tavelon 6";
    const std::string desktopLink = ShellFolder("Common Desktop") + "\\Tavelon 6.lnk";
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const std::string release = CopyRelease("C:\\failing-" + std::to_string(++row));
        if (c.missingFile != nullptr)
            ASSERT_TRUE(DeleteFileA((release + "\\" + c.missingFile).c_str()));
        else
            WriteFileText(release + "\\TavUnInst.log", std::string(c.manifest, c.manifestSize));
        // The first two rows leave a registered installation behind. If it stayed, the later rows
        // would find the keys and shortcuts they expect to be absent, and setup would treat the
        // run as a reinstall. In the first row there is nothing to delete, so the results aren't
        // checked.
        DeleteTree(dir);
        DeleteTree(group);
        // The desktop shortcut lies outside the group folder and needs its own deletion.
        DeleteFileA(desktopLink.c_str());
        DeleteRegTree(HKEY_LOCAL_MACHINE, expected::kProductKey);
        DeleteRegTree(HKEY_LOCAL_MACHINE, expected::kUninstallKey);
        DeleteRegTree(HKEY_LOCAL_MACHINE, expected::kAppPathKey);

        RunResult r = RunSetup(release, "-s");
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1603u);
        EXPECT_TRUE(r.dialogs.empty());
        EXPECT_EQ(FileExists(dir + "\\TavUnInst.exe"), c.uninstallerPlaced);
        // It went on: the install log is started, the product registered
        // where the uninstaller is in place.
        if (c.uninstallerPlaced) {
            EXPECT_TRUE(FileExists(dir + "\\TavUnInst.log"));
        }
        // The product key was deleted before the run, so an empty result means that setup did not
        // write Path again.
        EXPECT_EQ(Hklm(expected::kProductKey, "Path"), c.uninstallerPlaced ? dir : "");
        EXPECT_EQ(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey), c.uninstallerPlaced);
        EXPECT_EQ(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kAppPathKey), c.uninstallerPlaced);
        EXPECT_EQ(FolderExists(group), c.uninstallerPlaced);
        EXPECT_EQ(FileExists(desktopLink), c.uninstallerPlaced);
    }
}

TEST_F(InstallTest, FilesInUseAreReplacedAndCleanedUpAtRestart) {
    ASSERT_TRUE(RunSetup(source, "-s").finished);
    const std::string dir = DefaultInstallDir();

    // The new release carries changed files (one that holds the same bytes
    // already is left as it is, in use or not).
    ASSERT_TRUE(CopyFileA((VariantsDir() + "\\6.0.2.0\\Tavlo6.exe").c_str(), (source + "\\Tavlo6.exe").c_str(),
                          FALSE));
    // New text for both files, so that the content found later tells a replaced file from one left
    // alone. agreement.txt is the source of the installed License.txt.
    WriteFileText(source + "\\readme.txt", "readme of the new release");
    WriteFileText(source + "\\agreement.txt", "agreement of the new release");
    // Tavlo6.exe is mapped as an image, as by a process running it: it can
    // be renamed but not deleted. (A running product would be listed and be
    // closed by setup first.) readme.txt is held open without delete
    // sharing, so it can't even be renamed. License.txt is read-only.
    platform::Module image(
        LoadLibraryExA((dir + "\\Tavlo6.exe").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    ASSERT_TRUE(image.valid());
    platform::KernelHandle held(CreateFileA((dir + "\\readme.txt").c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.valid());
    // Unlike the other two, this file is not in use: the attribute alone must not keep setup from
    // replacing it at once, without waiting for the restart.
    SetFileAttributesA((dir + "\\License.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    RunResult r = RunSetup(source, "-s");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 3010u) << "installed, finished by the next start of Windows";
    // The mapped file keeps its content under the .old name, which frees its own name for the new
    // one, so both must be there right after the run.
    EXPECT_TRUE(FileExists(dir + "\\Tavlo6.exe.old"));
    EXPECT_TRUE(FileExists(dir + "\\Tavlo6.exe"));
    // readme.txt can't give up its name, so the new content waits beside it under .new.
    EXPECT_EQ(ReadFileText(dir + "\\readme.txt.new"), "readme of the new release");
    EXPECT_EQ(ReadFileText(dir + "\\License.txt"), "agreement of the new release");

    // A real restart would end every process that holds these files. Here the test itself holds
    // them, so it must let go first, or the delayed deletion and replacement would meet files
    // still in use.
    held.reset();
    image.reset();
    SimulateRestart();
    EXPECT_FALSE(FileExists(dir + "\\Tavlo6.exe.old"));
    EXPECT_FALSE(FileExists(dir + "\\readme.txt.new"));
    EXPECT_EQ(ReadFileText(dir + "\\readme.txt"), "readme of the new release");
    // The restart must delete only the copy set aside; the new program stays under its own name.
    EXPECT_EQ(FileVersion(dir + "\\Tavlo6.exe"), "6.0.2.0");
}

}  // namespace
