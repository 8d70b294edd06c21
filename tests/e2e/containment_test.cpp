// Bad releases and altered install logs run through the real programs: a
// silent install, a silent re-install and the removal, with files and
// folders of others around the release and the install folder. Whatever a
// manifest or a log says, nothing outside the install folder, the program
// group and the desktop shortcut changes, and the entries inside do what
// they always did.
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

// The release lies two folders below the root, so that "..\..\" from it and
// from the install folder both reach C:\ and C:\a.
const char kRelease[] = "C:\\a\\b\\rel";

// What the sample release places, with its folders.
const Lines kInstalled = {"HomePage.url",  "License.txt", "Samples",   "TavUnInst.exe",
                          "TavUnInst.log", "Tavlo6.exe",  "Tavlo6Man.chm", "readme.txt"};
const Lines kSamples = {"Harbour.tvs", "Sunset.tvs"};

struct ContainmentCase {
    Lines manifest;  // appended to the release's manifest
    Lines log;       // appended to the install log before the removal
    // Of the install and the re-install: 1603 when an entry of the manifest
    // can't be placed, although the rest is installed.
    DWORD setupExit;
};

// Files of others (content "outside: <path>"), some read-only, and folders.
const char* const kOutsideFiles[] = {
    "C:\\a\\evil.txt", "C:\\a\\tavnolib.dll", "C:\\important.txt", "C:\\important2.txt",
    "C:\\keep\\keep.txt", "C:\\keep\\keep.lnk", "C:\\keep\\notes.txt",
};
const char* const kReadOnlyFiles[] = {"C:\\important2.txt", "C:\\keep\\keep.txt"};
const char* const kOutsideFolders[] = {"C:\\data", "C:\\data\\empty", "C:\\emptyfolder"};

class Containment : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string programFiles =
            RegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
        ASSERT_FALSE(programFiles.empty());
        m_installDir = programFiles + "\\Tavelon 6";
        m_programs = ShellFolder("Common Programs");
        m_desktop = ShellFolder("Common Desktop");
        ASSERT_FALSE(m_programs.empty() || m_desktop.empty());
        m_group = m_programs + "\\Tavelon 6";
        m_desktopLink = m_desktop + "\\Tavelon 6.lnk";

        for (const char* folder : {"C:\\a", "C:\\a\\b"}) ASSERT_TRUE(CreateDirectoryA(folder, nullptr));
        CopyRelease(kRelease);
        ASSERT_TRUE(FileExists(std::string(kRelease) + "\\setup.exe"));
        for (const char* folder : kOutsideFolders) ASSERT_TRUE(CreateDirectoryA(folder, nullptr)) << folder;
        CreateDirectoryA("C:\\keep", nullptr);
        for (const char* file : kOutsideFiles) WriteFileText(file, std::string("outside: ") + file);
        for (const char* file : kReadOnlyFiles) ASSERT_TRUE(SetFileAttributesA(file, FILE_ATTRIBUTE_READONLY));
        // Beside the install folder: a file, and a folder whose name begins
        // with the install folder's.
        ASSERT_TRUE(CreateDirectoryA((m_installDir + "x").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((m_installDir + "x\\empty").c_str(), nullptr));
        WriteFileText(m_installDir + "x\\file.txt", "outside: a sibling");
        WriteFileText(programFiles + "\\neighbour.txt", "outside: beside the install folder");
        // Around the shortcut folders: an empty folder beside the programs
        // folder, a file that is no shortcut in it, shortcuts above it.
        ASSERT_TRUE(CreateDirectoryA((m_programs + "\\..\\x").c_str(), nullptr));
        WriteFileText(m_programs + "\\..\\..\\outside.lnk", "outside: a shortcut elsewhere");
        WriteFileText(m_desktop + "\\..\\keep.lnk", "outside: a shortcut beside the desktop");
        // The programs folder is emptied, so that a climb from the group
        // would find it removable.
        for (const std::string& name : ListFolder(m_programs))
            RemoveDirectoryA((m_programs + "\\" + name).c_str());
        ASSERT_TRUE(ListFolder(m_programs).empty()) << "the programs folder holds files";
        WriteFileText(m_desktop + "\\notes.txt", "outside: no shortcut");
    }

    // Replaces {programs} and {desktop} by the shell folders.
    std::string Expand(std::string line) const {
        for (const auto& [name, value] : {std::pair<std::string, std::string>{"{programs}", m_programs},
                                          std::pair<std::string, std::string>{"{desktop}", m_desktop}}) {
            for (size_t at = line.find(name); at != std::string::npos; at = line.find(name))
                line.replace(at, name.size(), value);
        }
        return line;
    }

    void Append(const std::string& path, const Lines& lines) const {
        std::string text = ReadFileText(path);
        for (const std::string& line : lines) text += Expand(line) + "\r\n";
        WriteFileText(path, text);
    }

    // Whether a changed path belongs to the installation: the install
    // folder, the group, the desktop shortcut, the removal's temporary copy.
    bool OwnPath(const std::string& path, const std::string& copyPath) const {
        for (const std::string& own : {m_installDir, m_group})
            if (_stricmp(path.c_str(), own.c_str()) == 0 ||
                _strnicmp(path.c_str(), (own + "\\").c_str(), own.size() + 1) == 0)
                return true;
        // The copy lies in a folder of its own, which stays with it.
        const std::string copyFolder = copyPath.substr(0, copyPath.find_last_of('\\'));
        return _stricmp(path.c_str(), m_desktopLink.c_str()) == 0 ||
               (!copyPath.empty() && (_stricmp(path.c_str(), copyPath.c_str()) == 0 ||
                                      _stricmp(path.c_str(), copyFolder.c_str()) == 0));
    }

    // Every file and folder outside the installation is as it was before
    // the install, byte for byte and with its attributes.
    void ExpectOutsideUnchanged(const std::string& copyPath = "") const {
        Lines changed;
        for (const std::string& line : CompareSnapshots(m_before, TakeFileSnapshot("C:")))
            if (!OwnPath(line.substr(2), copyPath)) changed.push_back(line);
        EXPECT_EQ(changed, Lines{});
    }

    void ExpectInstalled() const {
        EXPECT_EQ(ListFolder(m_installDir), kInstalled);
        EXPECT_EQ(ListFolder(m_installDir + "\\Samples"), kSamples);
        EXPECT_TRUE(FileExists(m_desktopLink));
        EXPECT_EQ(ListFolder(m_group).size(), 4u);
        // Nothing left for the next start of Windows: no ".new" file, no
        // folder to delete or rename onto.
        EXPECT_EQ(PendingFileOperations(), Lines{});
    }

    void RunCycle(const ContainmentCase& c) {
        Append(std::string(kRelease) + "\\TavUnInst.log", c.manifest);
        m_before = TakeFileSnapshot("C:");

        for (const char* phase : {"install", "re-install"}) {
            SCOPED_TRACE(phase);
            RunResult r = RunSetup(kRelease, "-s");
            ASSERT_TRUE(r.finished);
            EXPECT_EQ(r.exitCode, c.setupExit);
            EXPECT_TRUE(r.dialogs.empty()) << r.dialogs[0].text;
            ExpectInstalled();
            ExpectOutsideUnchanged();
        }

        SCOPED_TRACE("removal");
        Append(m_installDir + "\\TavUnInst.log", c.log);
        UninstallRun run = RunUninstaller("\"" + m_installDir + "\\TavUnInst.exe\" -s", "C:\\keep", {});
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.copyExit, 0u);
        ASSERT_FALSE(run.copyPath.empty());
        EXPECT_FALSE(FolderExists(m_installDir));
        EXPECT_FALSE(FolderExists(m_group));
        EXPECT_FALSE(FileExists(m_desktopLink));
        EXPECT_TRUE(FolderExists(m_programs));
        ExpectOutsideUnchanged(run.copyPath);
        // The copy's deletion and its folder's, registered by the uninstaller
        // as it wrote the copy, and the copy's again by the copy as it started.
        const std::string copy = "\\??\\" + run.copyPath;
        const std::string folder = copy.substr(0, copy.find_last_of('\\'));
        EXPECT_EQ(PendingFileOperations(), (Lines{copy, "", folder, "", copy, ""}));
    }

    std::string m_installDir;
    std::string m_programs;
    std::string m_desktop;
    std::string m_group;
    std::string m_desktopLink;
    PrefixSnapshot m_before;
};

TEST_F(Containment, CopyEntriesThatClimbOut) {
    RunCycle({{"File Copy: ..\\..\\evil.txt",
               "File Copy: readme.txt > ..\\..\\..\\windows\\evil.txt",
               "File Copy: readme.txt > ..\\..\\important2.txt",
               "File Copy: readme.txt > ..\\..\\keep\\keep.txt",
               "File Copy: ..\\..\\*.txt",
               "File Copy: Samples\\..\\..\\..\\evil.txt",
               "File Copy: readme.txt > ./../../evil2.txt",
               "File Copy: readme.txt > ..//..//evil3.txt",
               "File Copy: readme.txt > ..\\Tavelon 6x\\file.txt",
               "File Copy x64: ..\\..\\evil.txt",
               "File Copy ind: ..\\..\\tavnolib.dll"},
              {},
              1603});
}

TEST_F(Containment, FolderAndDeleteEntriesThatClimbOut) {
    RunCycle({{"Make Dir: ..\\..\\x",
               "Make Dir: Samples\\..\\..\\..\\y",
               "Make Dir: ..\\..\\emptyfolder",
               "Make Dir: ..\\Tavelon 6x\\empty",
               "File Del: ..\\..\\important.txt",
               "File Del: ..\\..\\*.txt",
               "File Del: ..\\neighbour.txt",
               "File Del: ../Tavelon 6x/*.*",
               "File Overwrite: ..\\..\\keep\\*.*"},
              {},
              1603});
}

TEST_F(Containment, RenamesOntoTheFoldersThemselves) {
    RunCycle({{"File Copy: readme.txt >",
               "File Copy: readme.txt > .",
               "File Copy: readme.txt > ..",
               "File Copy: > readme.txt",
               "File Copy: ."},
              {},
              1603});
}

TEST_F(Containment, AlteredLogFileEntries) {
    RunCycle({{},
              {"File Copy: ..\\*.*",
               "Make Dir: ..\\..\\emptyfolder",
               "Make Dir: ..\\..\\data\\empty",
               "File Del: ..\\..\\important.txt",
               "File Copy x64: ..\\..\\keep\\*.txt",
               "File Overwrite: ..\\..\\keep\\keep.txt",
               "File Copy ind: ..\\..\\important2.txt",
               "File Copy: readme.txt > ..\\..\\important.txt",
               "File Del: Samples\\..\\..\\neighbour.txt",
               "File Del: ..\\Tavelon 6x\\*.*",
               "Make Dir: ..",
               "Make Dir: ."},
              0});
}

TEST_F(Containment, AlteredLogShellItems) {
    RunCycle({{},
              {"Shell Link: C:\\keep\\keep.txt",
               "Shell Link: C:\\keep\\keep.lnk",
               "Shell Link: {programs}\\..\\..\\outside.lnk",
               "Shell Link: {desktop}\\notes.txt",
               "Shell Link: {desktop}\\..\\keep.lnk",
               "Shell Link: keep.lnk",  // relative: from the removal's current folder, C:\keep
               "Made Dir: C:\\data\\empty",
               "Made Dir: C:\\emptyfolder",
               "Made Dir: {programs}",
               "Made Dir: {programs}\\..\\x",
               "Made Dir: {programs}\\Tavelon 6\\..\\..\\x"},
              0});
}

// A folder of the user's where the product has a file: a re-install leaves
// it as it is, without moving it aside or scheduling anything, and the
// removal leaves it and the install folder that holds it.
TEST_F(Containment, FolderInAFilesPlaceIsLeftAlone) {
    ASSERT_TRUE(RunSetup(kRelease, "-s").finished);
    const std::string folder = m_installDir + "\\readme.txt";
    ASSERT_TRUE(DeleteFileA(folder.c_str()));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    WriteFileText(folder + "\\mine.txt", "the user's");

    const RunResult reinstall = RunSetup(kRelease, "-s");
    ASSERT_TRUE(reinstall.finished);
    EXPECT_EQ(reinstall.exitCode, 1603u) << "readme.txt was not placed";
    EXPECT_EQ(ListFolder(folder), Lines{"mine.txt"});
    EXPECT_FALSE(FileExists(folder + ".old"));
    EXPECT_FALSE(FileExists(folder + ".new"));
    EXPECT_EQ(PendingFileOperations(), Lines{});
    EXPECT_TRUE(FileExists(m_installDir + "\\Tavlo6.exe"));

    UninstallRun run = RunUninstaller("\"" + m_installDir + "\\TavUnInst.exe\" -s", "", {});
    EXPECT_EQ(run.copyExit, 0u);
    EXPECT_EQ(ListFolder(m_installDir), Lines{"readme.txt"});
    EXPECT_EQ(ReadFileText(folder + "\\mine.txt"), "the user's");
}

// "-delself" typed by mistake in a release folder: only the uninstaller's
// copy in the temporary folder takes that mode, so setup.exe does nothing
// at all and says so by its exit code.
TEST_F(Containment, MistypedSelfDeleteRemovesNothing) {
    ASSERT_TRUE(RunSetup(kRelease, "-s").finished);
    ExpectInstalled();
    const PrefixSnapshot installed = TakeFileSnapshot("C:");
    const std::string setup = std::string(kRelease) + "\\setup.exe";

    for (const char* args : {" -delself x -s", " -delself -s", " -delself x",
                             " -delself C:\\Tavelon\\TavUnInst.exe -s"}) {
        SCOPED_TRACE(args);
        RunOptions options;
        options.workingFolder = kRelease;
        RunResult r = RunProgram("\"" + setup + "\"" + args, options);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1639u);
        EXPECT_TRUE(r.dialogs.empty()) << r.dialogs[0].text;

        // Nothing of the release or the installation was touched, and
        // nothing waits for the next start of Windows.
        EXPECT_EQ(CompareSnapshots(installed, TakeFileSnapshot("C:")), Lines{});
        EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kProductKey));
        EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
        EXPECT_EQ(PendingFileOperations(), Lines{});
    }
}

// A relative "-instdir" is taken from the current folder and stored as a
// full path: a later run from elsewhere finds the same installation.
TEST_F(Containment, RelativeInstallFolderIsStoredInFull) {
    for (const char* folder : {"C:\\apps", "C:\\other"}) ASSERT_TRUE(CreateDirectoryA(folder, nullptr));
    RunOptions options;
    options.workingFolder = "C:\\apps";
    ASSERT_TRUE(RunProgram("\"" + std::string(kRelease) + "\\setup.exe\" -s -instdir .", options).finished);

    const std::string dir = "C:\\apps\\Tavelon 6";
    EXPECT_TRUE(FileExists(dir + "\\Tavlo6.exe"));
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kProductKey, "Path"), dir);
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kUninstallKey, "UninstallString"),
              "\"" + dir + "\\TavUnInst.exe\"");
    EXPECT_EQ(ReadLink(m_desktopLink).target, dir + "\\Tavlo6.exe");

    options.workingFolder = "C:\\other";
    ASSERT_TRUE(RunProgram("\"" + std::string(kRelease) + "\\setup.exe\" -s -instdir .", options).finished);
    EXPECT_TRUE(ListFolder("C:\\other").empty());
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kProductKey, "Path"), dir);
    EXPECT_EQ(ListFolder(dir), kInstalled);
}

// "-instdir" naming a file is ignored like a missing folder: the product
// goes to the default folder, not below the file.
TEST_F(Containment, InstallFolderOptionNamingAFileIsIgnored) {
    WriteFileText("C:\\apps.txt", "a file");
    ASSERT_TRUE(RunSetup(kRelease, "-s -instdir C:\\apps.txt").finished);
    ExpectInstalled();
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kProductKey, "Path"), m_installDir);
    EXPECT_EQ(ReadFileText("C:\\apps.txt"), "a file");
}

}  // namespace
