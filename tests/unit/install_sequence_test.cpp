// The install sequence run directly over a sandboxed registry and temporary
// folders: the install log it leaves, where the program group and the
// shortcuts go, the fall-back to the per-user folders, a reinstall's
// clean-up and the prepared settings file.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/product.h"
#include "base/setup_state.h"
#include "install/install_sequence.h"
#include "platform/handles.h"
#include "sandbox.h"
#include "recorded_progress.h"
#include "installation.h"

using namespace testing_support;

namespace {

const char kManifest[] =
    "File Copy: Tavlo6.exe\r\n"
    "File Copy: Tavlo6Man.chm\r\n"
    "File Copy: readme.txt\r\n"
    "File Copy: TavUnInst.exe\r\n";

const std::vector<std::string> kInstalledFiles = {"TavUnInst.exe", "TavUnInst.log", "Tavlo6.exe",
                                                  "Tavlo6Man.chm", "readme.txt"};

// The group shortcuts in the order they are made and logged.
const char* const kGroupLinks[] = {"Tavelon 6.lnk", "Tavelon 6 Help.lnk",
                                   "Read about Tavelon 6.lnk", "Uninstall Tavelon 6.lnk"};
const char kMainLink[] = "\\Tavelon 6.lnk";

std::vector<std::string> SortedGroupLinks() {
    return {"Read about Tavelon 6.lnk", "Tavelon 6 Help.lnk", "Tavelon 6.lnk",
            "Uninstall Tavelon 6.lnk"};
}

struct ShellFolders {
    std::string programs;
    std::string desktop;
    std::string startup;
};

// The "Shell Link: " entries of one run, in their order: the four group
// shortcuts in groupFolder when groupLinks, the desktop, the startup one.
std::string LinkEntries(const std::string& groupFolder, bool groupLinks,
                        const ShellFolders& folders, bool desktop = true, bool startup = true) {
    std::string text;
    if (groupLinks)
        for (const char* link : kGroupLinks)
            text += "Shell Link: " + groupFolder + "\\" + link + "\r\n";
    if (desktop) text += "Shell Link: " + folders.desktop + kMainLink + "\r\n";
    if (startup) text += "Shell Link: " + folders.startup + kMainLink + "\r\n";
    return text;
}

// What the sequence appends to the copied manifest: the empty line, the group
// folder, its shortcuts when it could be made, the desktop and startup ones.
std::string AppendedEntries(const std::string& group, bool groupLinks, const ShellFolders& folders,
                            bool desktop = true, bool startup = true) {
    return "\r\nMade Dir: " + group + "\r\n" +
           LinkEntries(group, groupLinks, folders, desktop, startup);
}

// Sets the variable as getenv sees it; an empty value removes it.
void SetSfxName(const std::string& value) { _putenv(("sfxname=" + value).c_str()); }

void DeleteRegValue(HKEY root, const char* key, const char* value) {
    platform::RegKey k;
    if (RegOpenKeyExA(root, key, 0, KEY_SET_VALUE, k.receive()) != ERROR_SUCCESS) return;
    RegDeleteValueA(k.get(), value);
}

class InstallSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Tavlo6.exe", "Tavlo6Man.chm", "readme.txt", "TavUnInst.exe"})
            WriteFileText(m_source / name, name);
        WriteFileText(Manifest(), kManifest);

        const struct {
            HKEY root;
            const char* value;
            std::string folder;
        } shellFolders[] = {
            {HKEY_LOCAL_MACHINE, "Common Programs", Common().programs},
            {HKEY_LOCAL_MACHINE, "Common Desktop", Common().desktop},
            {HKEY_LOCAL_MACHINE, "Common Startup", Common().startup},
            {HKEY_CURRENT_USER, "Programs", User().programs},
            {HKEY_CURRENT_USER, "Desktop", User().desktop},
            {HKEY_CURRENT_USER, "Startup", User().startup},
        };
        for (const auto& f : shellFolders) {
            CreateDirectoryA(f.folder.c_str(), nullptr);
            RegSet(f.root, product::kShellFoldersKey, f.value, f.folder);
        }

        g_setup.sourceDir = m_source.path();
        g_setup.installDir = m_target / "Tavelon 6";
        g_setup.groupName = "Tavelon 6";
        g_setup.allUsers = false;
        g_setup.autoStart = true;
        g_setup.desktopIcon = true;
        g_setup.freshInstall = true;
        g_setup.version = VersionQuad{6, 0, 0, 0};
        g_setup.installFailed = false;
        SetSfxName("");
    }

    ShellFolders Common() const {
        return {m_shell / "CommonPrograms", m_shell / "CommonDesktop", m_shell / "CommonStartup"};
    }
    ShellFolders User() const {
        return {m_shell / "Programs", m_shell / "Desktop", m_shell / "Startup"};
    }
    std::string Manifest() const { return m_source / "TavUnInst.log"; }
    std::string Log() const { return g_setup.installDir + "\\TavUnInst.log"; }
    // Under the root the installation is registered in.
    std::string AllUsersValue() const {
        return RegValue(g_setup.machineScope ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, product::kProductKey,
                        "AllUsers");
    }

    RegistrySandbox m_registry;
    TempFolder m_source;
    TempFolder m_target;
    TempFolder m_shell;
};

TEST_F(InstallSequenceTest, LogIsManifestThenOneEmptyLineThenGroupDesktopAndStartup) {
    g_setup.allUsers = true;
    const std::string group = Common().programs + "\\Tavelon 6";
    const struct {
        const char* note;
        std::string manifest;
    } cases[] = {
        {"manifest ends with a line break", kManifest},
        // The empty line then ends the manifest's last line.
        {"last line without a line break", std::string(kManifest) + "File Copy: readme.txt"},
    };
    // Each run replaces the install log with a fresh copy of the manifest.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        WriteFileText(Manifest(), c.manifest);
        EXPECT_EQ(RunInstallSequence(), 0);

        EXPECT_EQ(ReadFileText(Log()), c.manifest + AppendedEntries(group, true, Common()));
        EXPECT_EQ(ListFolder(g_setup.installDir), kInstalledFiles);
        EXPECT_EQ(ListFolder(group), SortedGroupLinks());
        EXPECT_TRUE(FileExists(Common().desktop + kMainLink));
        EXPECT_TRUE(FileExists(Common().startup + kMainLink));
        EXPECT_TRUE(g_setup.allUsers);
        EXPECT_EQ(AllUsersValue(), "B");
        EXPECT_FALSE(g_setup.installFailed);
    }
    EXPECT_TRUE(ListFolder(User().programs).empty());
    EXPECT_TRUE(ListFolder(User().desktop).empty());
}

// A fresh install is registered where its mode says, and only there; the
// shortcut folders follow the mode. An all-users run whose programs folder
// is unusable stays registered for all users (its files are where an
// all-users install puts them).
TEST_F(InstallSequenceTest, FreshInstallIsRegisteredUnderTheRootOfItsModeAlone) {
    for (bool allUsers : {false, true}) {
        SCOPED_TRACE(allUsers ? "all users" : "the current user");
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            DeleteRegTree(root, product::kProductKey);
            DeleteRegTree(root, product::kUninstallKey);
            DeleteRegTree(root, product::kAppPathKey);
        }
        g_setup.allUsers = allUsers;
        g_setup.machineScope = !allUsers;  // what the run had before: not what decides
        RunInstallSequence();

        EXPECT_EQ(g_setup.machineScope, allUsers);
        const HKEY used = allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        const HKEY unused = allUsers ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        EXPECT_EQ(RegValue(used, product::kProductKey, "AllUsers"), allUsers ? "B" : "A");
        EXPECT_EQ(RegValue(used, product::kProductKey, "Path"), g_setup.installDir);
        EXPECT_EQ(RegValue(used, product::kAppPathKey, ""), g_setup.installDir + "\\Tavlo6.exe");
        EXPECT_EQ(RegValue(used, product::kUninstallKey, "UninstallString"),
                  "\"" + g_setup.installDir + "\\TavUnInst.exe\"");
        EXPECT_EQ(RegValue(used, product::kUninstallKey, "QuietUninstallString"),
                  "\"" + g_setup.installDir + "\\TavUnInst.exe\" -quiet -wait");
        for (const std::string& key : {std::string(product::kProductKey), std::string(product::kUninstallKey),
                                       std::string(product::kAppPathKey)})
            EXPECT_FALSE(RegKeyExists(unused, key)) << key;
        const ShellFolders expected = allUsers ? Common() : User();
        EXPECT_TRUE(FileExists(expected.desktop + kMainLink));
        EXPECT_TRUE(FileExists(expected.programs + "\\Tavelon 6" + kMainLink));
    }
}

TEST_F(InstallSequenceTest, UnusableCommonProgramsSwitchesTheRunToPerUser) {
    // A four-character value is usable; it needs a folder at the drive root.
    const std::string shortest = "C:\\q";
    ASSERT_TRUE(CreateDirectoryA(shortest.c_str(), nullptr));
    const struct {
        const char* value;  // null: no "Common Programs" value
        bool allUsers;
    } cases[] = {
        {nullptr, false},
        {"", false},
        {"C:\\", false},
        {"C:\\q", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(missing)");
        DeleteRegTree(HKEY_LOCAL_MACHINE, product::kProductKey);
        if (c.value != nullptr)
            RegSet(HKEY_LOCAL_MACHINE, product::kShellFoldersKey, "Common Programs", c.value);
        else
            DeleteRegValue(HKEY_LOCAL_MACHINE, product::kShellFoldersKey, "Common Programs");
        g_setup.allUsers = true;
        RunInstallSequence();

        const ShellFolders expected =
            c.allUsers ? ShellFolders{c.value, Common().desktop, Common().startup} : User();
        const std::string group = expected.programs + "\\Tavelon 6";
        EXPECT_EQ(ReadFileText(Log()), kManifest + AppendedEntries(group, true, expected));
        EXPECT_EQ(g_setup.allUsers, c.allUsers);
        EXPECT_EQ(AllUsersValue(), c.allUsers ? "B" : "A");
    }
    DeleteTree(shortest);
}

TEST_F(InstallSequenceTest, GroupNameIsNormalisedAndItsFolderMadeAndLoggedAsItResolves) {
    // The folder the file calls would make of the name is the one made and
    // logged: the group page checks the name by the same resolution.
    const struct {
        const char* groupName;
        const char* normalised;  // the name as used; null: not checked
        const char* folder;      // below the programs folder
        std::vector<std::string> topFolders;  // what the programs folder holds afterwards
    } cases[] = {
        {"Tools/Tavelon 6", "Tools\\Tavelon 6", "Tools\\Tavelon 6", {"Tools"}},
        {" \t\\Tavelon 6\\ \t", "Tavelon 6", "Tavelon 6", {"Tavelon 6"}},
        {"\\/Tools\\Sub/Tavelon 6\\\\ ", "Tools\\Sub\\Tavelon 6", "Tools\\Sub\\Tavelon 6", {"Tools"}},
        {"Tools\\x\\..\\Tavelon 6", nullptr, "Tools\\Tavelon 6", {"Tools"}},
        {"Tavelon 6.", nullptr, "Tavelon 6", {"Tavelon 6"}},
        {"Tools\\\\.\\Sub\\Tavelon 6 ", nullptr, "Tools\\Sub\\Tavelon 6", {"Tools"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groupName);
        DeleteTree(User().programs);
        CreateDirectoryA(User().programs.c_str(), nullptr);
        g_setup.groupName = c.groupName;
        RunInstallSequence();

        if (c.normalised != nullptr) {
            EXPECT_EQ(g_setup.groupName, c.normalised);
        }
        const std::string group = User().programs + "\\" + c.folder;
        // Only the group itself is logged, not the folders above it.
        EXPECT_EQ(ReadFileText(Log()), kManifest + AppendedEntries(group, true, User()));
        EXPECT_EQ(ListFolder(User().programs), c.topFolders);
        EXPECT_EQ(ListFolder(group), SortedGroupLinks());
    }
}

TEST_F(InstallSequenceTest, ProgressCountsLogThenEntriesLinksAndRegistration) {
    for (bool extraLinks : {true, false}) {
        SCOPED_TRACE(extraLinks ? "desktop and autostart shortcuts" : "group shortcuts only");
        g_setup.desktopIcon = extraLinks;
        g_setup.autoStart = extraLinks;
        DeleteFileA(Log().c_str());
        RecordedProgress progress;
        RunInstallSequence(progress);

        // The log first: it names what is placed before anything is.
        std::vector<std::string> expected = {extraLinks ? "begin 9" : "begin 7", "0 " + Log(),
                                             "1 Tavlo6.exe", "2 Tavlo6Man.chm", "3 readme.txt",
                                             "4 TavUnInst.exe", "5 Tavelon 6"};
        int done = 6;
        if (extraLinks) {
            expected.push_back(std::to_string(done++) + " " + User().desktop);
            expected.push_back(std::to_string(done++) + " " + User().startup);
        }
        expected.push_back(std::to_string(done) + " SOFTWARE\\Orvane\\Tavelon 6");
        expected.push_back("end");
        EXPECT_EQ(progress.steps, expected);
        // The work is the same as without anyone watching.
        EXPECT_EQ(ReadFileText(Log()), kManifest + AppendedEntries(User().programs + "\\Tavelon 6", true,
                                                                   User(), extraLinks, extraLinks));
    }
}

TEST_F(InstallSequenceTest, GroupNameThatTrimsToNothingLeavesTheProgramsFolderUnlogged) {
    // The programs folder would otherwise be logged as the group, and the
    // uninstaller would remove it once it is empty.
    g_setup.groupName = " \\/ ";
    RunInstallSequence();

    EXPECT_EQ(g_setup.groupName, "");
    const std::string expected = kManifest + ("\r\n" + LinkEntries(User().programs, true, User()));
    EXPECT_EQ(ReadFileText(Log()), expected);
    EXPECT_EQ(ListFolder(User().programs), SortedGroupLinks());
}

TEST_F(InstallSequenceTest, GroupNameThatLeadsOutOfTheProgramsFolderMakesNoGroup) {
    for (const char* name : {"..\\..\\Outside", "Tools\\..\\..\\Outside", "..", "../Outside"}) {
        SCOPED_TRACE(name);
        g_setup.groupName = name;
        RunInstallSequence();

        // The desktop and startup shortcuts are made as always.
        EXPECT_EQ(ReadFileText(Log()), kManifest + ("\r\n" + LinkEntries("", false, User())));
        EXPECT_EQ(ListFolder(m_shell.path()), (std::vector<std::string>{
                                                  "CommonDesktop", "CommonPrograms", "CommonStartup",
                                                  "Desktop", "Programs", "Startup"}));
        EXPECT_TRUE(ListFolder(User().programs).empty());
        EXPECT_FALSE(FolderExists(m_shell / "..\\Outside"));
    }
}

TEST_F(InstallSequenceTest, InstallLogThatCantBeWrittenMarksTheInstallFailed) {
    // A folder in the install log's place: neither the manifest's copy nor
    // any appended line gets there.
    CreateDirectoryA(g_setup.installDir.c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryA(Log().c_str(), nullptr));
    RunInstallSequence();

    EXPECT_TRUE(g_setup.installFailed);
    EXPECT_TRUE(FolderExists(Log()));
    // The rest of the install is done all the same.
    EXPECT_EQ(ListFolder(g_setup.installDir), kInstalledFiles);
    EXPECT_EQ(ListFolder(User().programs + "\\Tavelon 6"), SortedGroupLinks());
    EXPECT_EQ(AllUsersValue(), "A");
}

TEST_F(InstallSequenceTest, GroupFolderThatCantBeMadeIsLoggedButGetsNoShortcuts) {
    WriteFileText(User().programs + "\\Blocker", "a file where the group's parent should be");
    const struct {
        const char* note;
        std::string programs;
        const char* groupName;
    } cases[] = {
        {"parent of the group is a file", User().programs, "Blocker\\Tavelon 6"},
        {"programs folder doesn't exist", m_shell / "NoPrograms", "Tavelon 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        RegSet(HKEY_CURRENT_USER, product::kShellFoldersKey, "Programs", c.programs);
        DeleteFileA((User().desktop + kMainLink).c_str());
        DeleteFileA((User().startup + kMainLink).c_str());
        g_setup.groupName = c.groupName;
        RunInstallSequence();

        const std::string group = c.programs + "\\" + c.groupName;
        EXPECT_EQ(ReadFileText(Log()), kManifest + AppendedEntries(group, false, User()));
        EXPECT_FALSE(FolderExists(group));
        EXPECT_TRUE(FileExists(User().desktop + kMainLink));
        EXPECT_TRUE(FileExists(User().startup + kMainLink));
    }
    EXPECT_FALSE(FolderExists(m_shell / "NoPrograms"));
}

TEST_F(InstallSequenceTest, MissingProgramsValueSkipsOnlyTheGroup) {
    // Without it the group would be made at the root of the current drive.
    DeleteRegValue(HKEY_CURRENT_USER, product::kShellFoldersKey, "Programs");
    g_setup.groupName = "Tools/Tavelon 6 ";
    RunInstallSequence();

    EXPECT_EQ(g_setup.groupName, "Tools\\Tavelon 6");
    EXPECT_EQ(ReadFileText(Log()), kManifest + ("\r\n" + LinkEntries("", false, User())));
}

TEST_F(InstallSequenceTest, InstallIntoTheSourceFolderAppendsToTheManifest) {
    std::string upper = m_source.path();
    for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    for (const std::string& installDir : {m_source.path(), upper}) {
        SCOPED_TRACE(installDir);
        WriteFileText(Manifest(), kManifest);
        g_setup.installDir = installDir;
        RunInstallSequence();

        const std::string group = User().programs + "\\Tavelon 6";
        EXPECT_EQ(ReadFileText(Manifest()), kManifest + AppendedEntries(group, true, User()));
        EXPECT_EQ(ListFolder(m_source.path()), kInstalledFiles);
    }
}

TEST_F(InstallSequenceTest, SettingsFileIsTakenOnlyFromBesideTheArchive) {
    TempFolder archive;
    WriteFileText(archive / "Tavlo6.ini", "[Prepared]");
    // Where an archive folder taken as empty would lead: the current drive's
    // root, made C: by working from the archive folder.
    SetCurrentDirectoryA(archive.path().c_str());
    WriteFileText("C:\\Tavlo6.ini", "[Root]");
    const struct {
        std::string sfxname;  // empty: unset
        const char* settings;
    } cases[] = {
        {"", "[Old]"},
        {"setup-archive.exe", "[Old]"},
        {archive / "setup-archive.exe", "[Prepared]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfxname);
        CreateDirectoryA(g_setup.installDir.c_str(), nullptr);
        WriteFileText(g_setup.installDir + "\\Tavlo6.ini", "[Old]");
        SetSfxName(c.sfxname);
        RunInstallSequence();
        EXPECT_EQ(ReadFileText(g_setup.installDir + "\\Tavlo6.ini"), c.settings);
    }
    SetSfxName("");
    DeleteFileA("C:\\Tavlo6.ini");
    SetCurrentDirectoryA("C:\\");
}

TEST_F(InstallSequenceTest, FreshInstallLeavesWhatAPreviousLogNamesAlone) {
    CreateDirectoryA(g_setup.installDir.c_str(), nullptr);
    const std::string oldLink = User().programs + "\\Old\\Tavelon 6.lnk";
    CreateDirectoryA((User().programs + "\\Old").c_str(), nullptr);
    WriteFileText(oldLink, "link");
    WriteFileText(g_setup.installDir + "\\TavUnInst.log", "Shell Link: " + oldLink + "\r\n");
    WriteFileText(g_setup.installDir + "\\obsolete.dll", "old");
    WriteFileText(Manifest(), std::string(kManifest) + "File Del: obsolete.dll\r\n");
    RunInstallSequence();

    EXPECT_TRUE(FileExists(oldLink));
    EXPECT_TRUE(FileExists(g_setup.installDir + "\\obsolete.dll"));
}

TEST_F(InstallSequenceTest, ReinstallClearsThePreviousInstallationFirst) {
    // The first installation, with an older generation's log beside its own.
    g_setup.groupName = "Old Group";
    RunInstallSequence();
    const std::string dir = g_setup.installDir;
    const std::string legacy = User().programs + "\\Legacy";
    CreateDirectoryA(legacy.c_str(), nullptr);
    WriteFileText(legacy + "\\Tavelon.lnk", "link");
    const std::string olderLog =
        "Made Dir: " + legacy + "\r\nShell Link: " + legacy + "\\Tavelon.lnk\r\n";
    WriteFileText(dir + "\\install.log", olderLog);
    for (const char* name : {"obsolete.dll", "one.tmp", "two.tmp", "keep.txt"})
        WriteFileText(dir + "\\" + name, "old");
    // A lived-in programs folder: emptied, it would go with the old group.
    WriteFileText(User().programs + "\\Other.lnk", "someone else's");

    // The new release deletes files before placing its own, readme.txt too.
    const std::string manifest = std::string(kManifest) +
                                 "File Del: obsolete.dll\r\n"
                                 "File Del: *.tmp\r\n"
                                 "File Del: readme.txt\r\n";
    WriteFileText(Manifest(), manifest);
    WriteFileText(m_source / "readme.txt", "new readme");
    g_setup.freshInstall = false;
    g_setup.groupName = "New Group";
    g_setup.autoStart = false;
    RunInstallSequence();

    const std::string group = User().programs + "\\New Group";
    EXPECT_EQ(ReadFileText(dir + "\\TavUnInst.log"),
              manifest + AppendedEntries(group, true, User(), true, false));
    EXPECT_EQ(ListFolder(User().programs), (std::vector<std::string>{"New Group", "Other.lnk"}));
    EXPECT_EQ(ListFolder(group), SortedGroupLinks());
    EXPECT_TRUE(FileExists(User().desktop + kMainLink));
    EXPECT_TRUE(ListFolder(User().startup).empty());

    EXPECT_EQ(ListFolder(dir), (std::vector<std::string>{"TavUnInst.exe", "TavUnInst.log",
                                                         "Tavlo6.exe", "Tavlo6Man.chm",
                                                         "install.log", "keep.txt", "readme.txt"}));
    EXPECT_EQ(ReadFileText(dir + "\\readme.txt"), "new readme");
    EXPECT_EQ(ReadFileText(dir + "\\install.log"), olderLog);
}

// A re-install deletes what the earlier release placed and this one
// doesn't name: single files, the matches of a pattern, a rename's target,
// a folder once empty. A folder still holding someone's file stays, and the
// new log names it for the removal.
TEST_F(InstallSequenceTest, ReinstallDeletesWhatTheEarlierReleasePlacedAndThisOneDoesNot) {
    for (const char* name : {"extra.dat", "notes.txt", "one.tvs", "two.tvs", "a.dat", "keep.dll"})
        WriteFileText(m_source / name, name);
    CreateDirectoryA((m_source / "Samples").c_str(), nullptr);
    CreateDirectoryA((m_source / "Old").c_str(), nullptr);
    for (const char* name : {"Samples\\one.tvs", "Samples\\two.tvs", "Old\\a.dat", "Old\\b.dat"})
        WriteFileText(m_source / name, name);
    const std::string older = std::string(kManifest) +
                              "File Copy: extra.dat\r\n"
                              "File Copy: notes.txt > Notes.txt\r\n"
                              "File Copy: keep.dll\r\n"
                              "Make Dir: Samples\r\n"
                              "File Copy: Samples\\*.tvs\r\n"
                              "Make Dir: Old\r\n"
                              "File Copy: Old\\*.dat\r\n";
    WriteFileText(Manifest(), older);
    RunInstallSequence();
    const std::string dir = g_setup.installDir;
    ASSERT_EQ(ListFolder(dir + "\\Samples"), (std::vector<std::string>{"one.tvs", "two.tvs"}));
    WriteFileText(dir + "\\Old\\mine.txt", "made by the product");
    WriteFileText(dir + "\\made by me.txt", "the user's");

    // The newer release keeps one sample by name and the library by a
    // pattern; the rest is gone from it.
    const std::string newer = std::string(kManifest) +
                              "File Copy: *.dll\r\n"
                              "Make Dir: Samples\r\n"
                              "File Copy: Samples\\one.tvs\r\n";
    WriteFileText(Manifest(), newer);
    g_setup.freshInstall = false;
    RunInstallSequence();

    EXPECT_FALSE(g_setup.installFailed);
    EXPECT_EQ(ListFolder(dir), (std::vector<std::string>{"Old", "Samples", "TavUnInst.exe", "TavUnInst.log",
                                                         "Tavlo6.exe", "Tavlo6Man.chm", "keep.dll",
                                                         "made by me.txt", "readme.txt"}));
    EXPECT_EQ(ListFolder(dir + "\\Samples"), std::vector<std::string>{"one.tvs"});
    EXPECT_EQ(ListFolder(dir + "\\Old"), std::vector<std::string>{"mine.txt"});
    const std::string group = User().programs + "\\Tavelon 6";
    EXPECT_EQ(ReadFileText(Log()), newer + "\r\nMake Dir: Old" + AppendedEntries(group, true, User()));
    EXPECT_TRUE(PendingFileOperations().empty());
}

// The uninstaller stays though the new manifest doesn't place it (it
// removes the installation), a fresh install takes nothing a log left in
// its folder names, and a manifest with no entry to place takes nothing.
TEST_F(InstallSequenceTest, ObsoleteFilesNeverIncludeTheUninstallerNorTouchAFreshInstall) {
    WriteFileText(m_source / "extra.dat", "extra");
    CreateDirectoryA(g_setup.installDir.c_str(), nullptr);
    WriteFileText(Log(), std::string(kManifest) + "File Copy: extra.dat\r\n");
    WriteFileText(g_setup.installDir + "\\extra.dat", "left");
    RunInstallSequence();
    EXPECT_TRUE(FileExists(g_setup.installDir + "\\extra.dat"));

    // A manifest that places nothing takes nothing away either.
    g_setup.freshInstall = false;
    for (const char* broken : {"", "not a manifest\r\n"}) {
        WriteFileText(Manifest(), broken);
        RunInstallSequence();
        EXPECT_EQ(ListFolder(g_setup.installDir),
                  (std::vector<std::string>{"TavUnInst.exe", "TavUnInst.log", "Tavlo6.exe", "Tavlo6Man.chm",
                                            "extra.dat", "readme.txt"}))
            << broken;
        // Put back as the first install left it.
        WriteFileText(Log(), kManifest);
    }

    // The first install's log is the manifest's copy: extra.dat is no
    // longer named and stays; what the manifest placed goes, but for the
    // uninstaller.
    WriteFileText(Manifest(), "File Copy: Tavlo6.exe\r\n");
    RunInstallSequence();
    EXPECT_EQ(ListFolder(g_setup.installDir),
              (std::vector<std::string>{"TavUnInst.exe", "TavUnInst.log", "Tavlo6.exe", "extra.dat"}));
}

// Without the uninstaller in the install folder nothing could remove what
// was placed through an uninstall entry or a shortcut: none is made, the
// product isn't registered, and the install counts as failed.
TEST_F(InstallSequenceTest, NoUninstallerPlacedMeansNoRegistrationAndNoShortcuts) {
    const struct {
        const char* note;
        std::string manifest;
        const char* missingSource;  // deleted from the source folder; null: none
    } cases[] = {
        {"empty manifest", "", nullptr},
        {"binary manifest", std::string("MZ\x90\0\3\0\0\0\xff\xff\0\0PE\0\0", 16), nullptr},
        {"manifest without the uninstaller", "File Copy: Tavlo6.exe\r\nFile Copy: readme.txt\r\n", nullptr},
        {"uninstaller missing from the source", kManifest, "TavUnInst.exe"},
    };
    g_setup.allUsers = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        DeleteTree(g_setup.installDir);
        WriteFileText(Manifest(), c.manifest);
        for (const char* name : {"Tavlo6.exe", "Tavlo6Man.chm", "readme.txt", "TavUnInst.exe"})
            WriteFileText(m_source / name, name);
        if (c.missingSource != nullptr) DeleteFileA((m_source / c.missingSource).c_str());
        g_setup.installFailed = false;

        EXPECT_EQ(RunInstallSequence(), 0);

        EXPECT_TRUE(g_setup.installFailed);
        EXPECT_FALSE(FileExists(g_setup.installDir + "\\TavUnInst.exe"));
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, product::kProductKey));
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, product::kUninstallKey));
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, product::kAppPathKey));
        for (const ShellFolders& f : {Common(), User()}) {
            EXPECT_TRUE(ListFolder(f.programs).empty()) << f.programs;
            EXPECT_TRUE(ListFolder(f.desktop).empty()) << f.desktop;
            EXPECT_TRUE(ListFolder(f.startup).empty()) << f.startup;
        }
        // No group was made, so none is logged.
        EXPECT_EQ(ReadFileText(Log()).find("Made Dir: "), std::string::npos);
    }
}

// The shortcuts a re-install makes again are left in place when they are as
// it would save them; their entries stand in the new log from its start, in
// the order of a first install, so that a run stopped part-way still leaves
// them to the removal. One that isn't there any more is made and logged.
TEST_F(InstallSequenceTest, ReinstallLeavesTheShortcutsItWouldMakeAsTheyAre) {
    RunInstallSequence();
    const std::string firstLog = ReadFileText(Log());
    const std::string group = User().programs + "\\Tavelon 6";
    const std::string main = group + "\\Tavelon 6.lnk";
    const std::string help = group + "\\Tavelon 6 Help.lnk";
    ASSERT_TRUE(AgeFile(main));
    const ULONGLONG aged = WriteTime(main);
    WriteFileText(help, "no link");
    DeleteFileA((User().startup + kMainLink).c_str());

    g_setup.freshInstall = false;
    RunInstallSequence();
    EXPECT_FALSE(g_setup.installFailed);
    EXPECT_EQ(ReadFileText(Log()), firstLog);
    EXPECT_EQ(WriteTime(main), aged);
    EXPECT_TRUE(ReadLink(help).loaded);
    EXPECT_TRUE(ReadLink(User().startup + kMainLink).loaded);

    // Without its uninstaller placed, the re-install makes no shortcut: the
    // ones it left go as well, though the log it started names them.
    DeleteFileA((g_setup.installDir + "\\TavUnInst.exe").c_str());
    WriteFileText(Manifest(), "File Copy: Tavlo6.exe\r\n");
    RunInstallSequence();
    EXPECT_TRUE(g_setup.installFailed);
    EXPECT_EQ(ReadFileText(Log()), "File Copy: Tavlo6.exe\r\n" + AppendedEntries(group, true, User()));
    for (const std::string& folder : {User().programs, User().desktop, User().startup})
        EXPECT_TRUE(ListFolder(folder).empty()) << folder;

    // The first shortcut missing: none is left, and the emptied group goes.
    WriteFileText(Manifest(), kManifest);
    g_setup.installFailed = false;
    RunInstallSequence();
    ASSERT_FALSE(g_setup.installFailed);
    DeleteFileA(main.c_str());
    DeleteFileA((g_setup.installDir + "\\TavUnInst.exe").c_str());
    WriteFileText(Manifest(), "File Copy: Tavlo6.exe\r\n");
    RunInstallSequence();
    EXPECT_EQ(ReadFileText(Log()), "File Copy: Tavlo6.exe\r\n\r\n");
    for (const std::string& folder : {User().programs, User().desktop, User().startup})
        EXPECT_TRUE(ListFolder(folder).empty()) << folder;
}

// A re-install whose manifest places no uninstaller keeps the one already
// installed, and with it the product's registration and shortcuts.
TEST_F(InstallSequenceTest, UninstallerLeftByTheInstallationBeingReplacedStillCounts) {
    RunInstallSequence();
    ASSERT_TRUE(FileExists(g_setup.installDir + "\\TavUnInst.exe"));
    DeleteRegTree(HKEY_LOCAL_MACHINE, product::kProductKey);
    DeleteTree(User().programs + "\\Tavelon 6");

    WriteFileText(Manifest(), "File Copy: Tavlo6.exe\r\n");
    g_setup.freshInstall = false;
    RunInstallSequence();

    EXPECT_FALSE(g_setup.installFailed);
    EXPECT_EQ(AllUsersValue(), "A");
    EXPECT_EQ(ListFolder(User().programs + "\\Tavelon 6"), SortedGroupLinks());
}

}  // namespace
