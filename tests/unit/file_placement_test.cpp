// Carrying out the install manifest: which lines place what, folder
// creation, long paths, and the replacement of files that are in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/setup_state.h"
#include "install/file_placement.h"
#include "install/file_replacement.h"
#include "install/uninstaller_first.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/system_calls.h"
#include "planting.h"
#include "prefix_snapshot.h"
#include "sandbox.h"
#include "recorded_progress.h"
#include "platform/wide_text.h"

using namespace testing_support;

namespace {

const char kSourceFiles[][2][24] = {
    {"a.txt", "alpha"},
    {"b.txt", "bravo"},
    {"x64.dll", "64-bit only"},
    {"version.dll", "not the system's"},  // the system has its own
    {"tavnolib.dll", "nobody has this"},
    {"data\\1.dat", "one"},
    {"data\\2.dat", "two"},
    {"data\\n.txt", "not a .dat"},
};

// Relative paths below folder, folders with a trailing backslash, sorted.
std::vector<std::string> ListTree(const std::string& folder, const std::string& prefix = "") {
    std::vector<std::string> out;
    for (const std::string& name : ListFolder(folder)) {
        std::string path = folder + "\\" + name;
        if (FolderExists(path)) {
            out.push_back(prefix + name + "\\");
            std::vector<std::string> inner = ListTree(path, prefix + name + "\\");
            out.insert(out.end(), inner.begin(), inner.end());
        } else {
            out.push_back(prefix + name);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A file opened with the given sharing for as long as the object lives.
platform::KernelHandle HoldOpen(const std::string& path, DWORD share) {
    return platform::KernelHandle(CreateFileA(path.c_str(), GENERIC_READ, share, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
}

// A copy of the stand-in product started from path and running until the
// object goes (or Stop).
class RunningProgram {
public:
    explicit RunningProgram(const std::string& path) {
        m_process = platform::StartProcess(path.c_str(), '"' + path + '"');
        if (m_process) WaitForInputIdle(m_process.get(), 20000);
    }
    ~RunningProgram() { Stop(); }
    bool running() const {
        return m_process && WaitForSingleObject(m_process.get(), 0) == WAIT_TIMEOUT;
    }
    void Stop() {
        if (!m_process) return;
        TerminateProcess(m_process.get(), 0);
        WaitForSingleObject(m_process.get(), 20000);
        m_process.reset();
    }

private:
    platform::KernelHandle m_process;
};

class FilePlacement : public ::testing::Test {
protected:
    void SetUp() override {
        CreateDirectoryA((m_source / "data").c_str(), nullptr);
        for (const auto& file : kSourceFiles) WriteFileText(m_source / file[0], file[1]);
        m_sourceBefore = ListTree(m_source.path());
        g_setup.sourceDir = m_source.path();
        g_setup.installDir = m_install.path();
        g_setup.wow64Probe = LookUpWow64Probe();
        g_setup.installFailed = false;
        g_setup.entriesNotPlaced = 0;
    }
    void TearDown() override { g_setup.wow64Probe = LookUpWow64Probe(); }

    void PlaceManifest(const std::string& text) {
        std::string manifest = m_source / "TavUnInst.log";
        WriteFileText(manifest, text);
        PlaceFiles(manifest);
        DeleteFileA(manifest.c_str());
    }

    TempFolder m_source;
    TempFolder m_install;
    std::vector<std::string> m_sourceBefore;
};

struct PlaceCase {
    const char* note;
    const char* manifest;
    bool wow64;
    const char* into;  // install folder below the fixture's, may be missing
    // What the install folder holds afterwards: "name" (a copy of the source
    // file of that name), "name=source" (a renamed copy) or "folder\".
    std::vector<std::string> placed;
};

const PlaceCase kPlaceCases[] = {
    {"plain copy", "File Copy: a.txt\n", true, "", {"a.txt"}},
    {"wildcard", "File Copy: *.txt\n", true, "", {"a.txt", "b.txt"}},
    {"last line without line break", "File Copy: a.txt", true, "", {"a.txt"}},
    {"x64 entry under WOW64", "File Copy x64: x64.dll\n", true, "", {"x64.dll"}},
    {"x64 entry on 32-bit Windows", "File Copy x64: x64.dll\nFile Copy: a.txt\n", false, "",
     {"a.txt"}},
    {"ind entry, system has the library", "File Copy ind: version.dll\n", true, "", {}},
    {"ind entry, system lacks the library", "File Copy ind: tavnolib.dll\n", true, "",
     {"tavnolib.dll"}},
    {"ind rename, name taken before >", "File Copy ind: tavnolib.dll > lib2.dll\n"
                                        "File Copy ind: version.dll > v.dll\n",
     true, "", {"lib2.dll=tavnolib.dll"}},
    {"Make Dir, then pattern into it", "Make Dir: data\nFile Copy: data\\*.dat\n", true, "",
     {"data\\", "data\\1.dat", "data\\2.dat"}},
    {"pattern before its Make Dir", "File Copy: data\\*.dat\nMake Dir: data\n", true, "",
     {"data\\"}},
    {"rename with spaces around >", "File Copy: a.txt  >  Read Me.txt\n", true, "",
     {"Read Me.txt=a.txt"}},
    {"rename of a missing source, then a copy", "File Copy: gone.txt > g.txt\nFile Copy: b.txt\n",
     true, "", {"b.txt"}},
    {"trailing spaces, tab, CR", "File Copy: a.txt \t \r\r\nFile Copy: b.txt\t\n", true, "",
     {"a.txt", "b.txt"}},
    {"lines of other kinds and no entries",
     "File Del: a.txt\nFile Overwrite: a.txt\nShell Link: a.txt\nMade Dir: data\n\n   \n"
     "file copy: a.txt\n File Copy: a.txt\nFILE COPY: b.txt\nFile Copy:a.txt\n",
     true, "", {}},
    {"remark is part of the name", "File Copy: a.txt | remark\n", true, "", {}},
    // Names are resolved before use; those that stay inside work as always.
    {"dots and doubled separators that stay inside",
     "File Copy: .\\a.txt\nFile Copy: data\\..\\b.txt\nFile Copy: a.txt > sub\\..\\\\r.txt\n", true, "",
     {"a.txt", "b.txt", "r.txt=a.txt"}},
    // A plain name is copied under the name that the source file has.
    {"plain names in other letter case, in two folders",
     "Make Dir: data\nFile Copy: A.TXT\nFile Copy: data\\2.dat\nFile Copy: b.TXT\nFile Copy: DATA\\1.DAT\n",
     true, "", {"a.txt", "b.txt", "data\\", "data\\1.dat", "data\\2.dat"}},
    {"a pattern's folder part written with a slash", "Make Dir: data\nFile Copy: data/*.dat\n", true,
     "", {"data\\", "data\\1.dat", "data\\2.dat"}},
    // Only a matching pattern creates a missing install folder; the rename,
    // the empty pattern and the Make Dir before it find no folder.
    {"missing install folder chain",
     "Make Dir: data\nFile Copy: a.txt > r.txt\nFile Copy: *.none\nMake Dir: data\n"
     "File Copy: *.txt\nMake Dir: sub\n",
     true, "Program Files\\Tavelon 6", {"a.txt", "b.txt", "sub\\"}},
};

TEST_F(FilePlacement, ManifestLinesPlaceWhatTheyName) {
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.note);
        TempFolder install;
        g_setup.installDir = *c.into ? install / c.into : install.path();
        g_setup.wow64Probe = c.wow64 ? LookUpWow64Probe() : nullptr;
        PlaceManifest(c.manifest);

        std::vector<std::string> expected;
        for (const std::string& entry : c.placed) {
            size_t eq = entry.find('=');
            std::string name = entry.substr(0, eq);
            expected.push_back(name);
            if (name.back() == '\\') continue;
            std::string source = eq == std::string::npos ? name : entry.substr(eq + 1);
            EXPECT_EQ(ReadFileText(g_setup.installDir + "\\" + name),
                      ReadFileText(m_source / source)) << name;
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ListTree(g_setup.installDir), expected);
        // The library probe gives every file back its name.
        EXPECT_EQ(ListTree(m_source.path()), m_sourceBefore);
    }
}

// The uninstaller before anything else: the first entry that would place
// it as TavUnInst.exe, by the rules placement applies to it; nothing else.
TEST_F(FilePlacement, UninstallerFirstCopiesOnlyTheEntryThatPlacesIt) {
    WriteFileText(m_source / "TavUnInst.exe", "the uninstaller");
    WriteFileText(m_source / "other.exe", "another program");
    const struct {
        const char* note;
        const char* manifest;
        bool wow64;
        const char* placed;  // the source whose bytes it holds; null: none placed
    } cases[] = {
        {"a plain name after other entries", "File Copy: a.txt\nMake Dir: data\nFile Copy: TavUnInst.exe\n", true,
         "TavUnInst.exe"},
        {"in other letter case", "File Copy: tavuninst.EXE\n", true, "TavUnInst.exe"},
        {"a rename onto its name comes first", "File Copy: other.exe > TavUnInst.exe\nFile Copy: TavUnInst.exe\n",
         true, "other.exe"},
        {"a 64-bit entry on 32-bit Windows", "File Copy x64: TavUnInst.exe\n", false, nullptr},
        {"a 64-bit entry under WOW64", "File Copy x64: TavUnInst.exe\n", true, "TavUnInst.exe"},
        {"a pattern is left to placement", "File Copy: *.exe\n", true, nullptr},
        {"another folder's file of that name", "File Copy: data\\1.dat > data\\TavUnInst.exe\n", true, nullptr},
        {"no entry for it", "File Copy: a.txt\nFile Overwrite: TavUnInst.exe\n", true, nullptr},
        {"a missing source", "File Copy: gone.exe > TavUnInst.exe\n", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        TempFolder install;
        g_setup.installDir = install.path();
        g_setup.wow64Probe = c.wow64 ? LookUpWow64Probe() : nullptr;
        g_setup.placedBytes = 0;
        const std::string manifest = m_source / "TavUnInst.log";
        WriteFileText(manifest, c.manifest);
        EXPECT_EQ(PlaceUninstallerFirst(manifest), c.placed != nullptr);
        DeleteFileA(manifest.c_str());
        if (c.placed != nullptr) {
            EXPECT_EQ(ListTree(install.path()), std::vector<std::string>{"TavUnInst.exe"});
            EXPECT_EQ(ReadFileText(install / "TavUnInst.exe"), ReadFileText(m_source / c.placed));
        } else {
            EXPECT_TRUE(ListTree(install.path()).empty());
        }
        // Its entry counts the bytes in its turn.
        EXPECT_EQ(g_setup.placedBytes, 0u);
    }
}

TEST_F(FilePlacement, ProbeLooksInTheSystemFolderOnly) {
    // A library under a name the system lacks, beside the setup program and
    // in the current folder, where a search by name finds it. Held open
    // without delete sharing: the probe must not depend on moving it away.
    PlantRecord record;
    PlantLibraries(m_source.path(), {"tavplant"});
    const std::string planted = m_source / "tavplant.dll";
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryA(m_source.path().c_str()));
    {
        platform::KernelHandle held = HoldOpen(planted, FILE_SHARE_READ);
        ASSERT_TRUE(held);
        PlaceManifest("File Copy ind: tavplant.dll\nFile Copy ind: version.dll\n");
    }
    EXPECT_EQ(ListTree(m_install.path()), std::vector<std::string>{"tavplant.dll"});
    EXPECT_EQ(record.Loads(), std::vector<std::string>()) << "the library's start-up code ran";

    // Loaded by name from here, its start-up code would have run.
    platform::Module loaded(LoadLibraryA("tavplant.dll"));
    SetCurrentDirectoryA(before);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(record.Loads().size(), 1u);
}

TEST_F(FilePlacement, MissingManifestPlacesNothing) {
    PlaceFiles(m_source / "TavUnInst.log");
    EXPECT_TRUE(ListTree(m_install.path()).empty());
}

TEST_F(FilePlacement, InstallIntoTheSourceFolderKeepsTheFiles) {
    std::string upper = m_source.path();
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    ASSERT_NE(upper, m_source.path());
    std::string slashes = m_source.path();
    std::replace(slashes.begin(), slashes.end(), '\\', '/');

    g_setup.installDir = upper;
    // c.txt is made by the rename after the folder's names were first read.
    PlaceManifest("File Copy: a.txt\nFile Copy: data\\*.dat\nFile Copy: a.txt > c.txt\nFile Copy: c.txt\n");
    EXPECT_EQ(ReadFileText(m_source / "c.txt"), "alpha");
    EXPECT_FALSE(g_setup.installFailed);
    EXPECT_EQ(CopyMatching("*.txt", upper, m_source.path()), 3);  // a, b, c: counted as done
    EXPECT_TRUE(CopyOneFile("data\\1.dat", m_source.path(), upper + "\\", nullptr));

    // Spelt otherwise, or renamed only in letter case, it is still the same
    // file: deleting the destination would delete the source.
    EXPECT_TRUE(CopyOneFile("a.txt", m_source.path(), slashes, nullptr));
    EXPECT_TRUE(CopyOneFile("b.txt", m_source.path(), m_source.path(), "B.TXT"));
    for (const auto& file : kSourceFiles) EXPECT_EQ(ReadFileText(m_source / file[0]), file[1]);
}

TEST_F(FilePlacement, PathsBeyondTheBufferAreSkipped) {
    // An install folder whose paths reach exactly the 259-character limit
    // with an 18-character name.
    std::string deep = m_install.path() + "\\";
    deep += std::string(240 - deep.size(), 'd');
    ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr));
    g_setup.installDir = deep;
    const std::string fits(18, 'f');
    const std::string over(19, 'o');
    WriteFileText(m_source / fits, "fits");
    WriteFileText(m_source / over, "over");

    EXPECT_TRUE(CopyOneFile(fits, m_source.path(), deep, nullptr));
    EXPECT_FALSE(CopyOneFile(over, m_source.path(), deep, nullptr));
    EXPECT_FALSE(CopyOneFile("a.txt", m_source.path(), deep, over.c_str()));
    PlaceManifest("Make Dir: " + std::string(18, 'm') + "\n" +
                  "Make Dir: " + std::string(19, 'n') + "\n");
    EXPECT_EQ(ListTree(deep), (std::vector<std::string>{fits, std::string(18, 'm') + "\\"}));
    EXPECT_EQ(ReadFileText(deep + "\\" + fits), "fits");

    // Searching that folder: a pattern of 19 characters reaches 260.
    EXPECT_EQ(CopyMatching("f" + std::string(16, '?') + "*", m_install.path(), deep), 1);
    EXPECT_EQ(CopyMatching("f" + std::string(17, '?') + "*", m_install.path(), deep), 0);
    EXPECT_TRUE(FileExists(m_install / fits));
}

TEST_F(FilePlacement, ReadOnlyOrHiddenDestinationIsReplaced) {
    const DWORD kAttributes[] = {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN,
                                 FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN};
    for (DWORD attributes : kAttributes) {
        SCOPED_TRACE(attributes);
        std::string destination = m_install / "a.txt";
        WriteFileText(destination, "old");
        ASSERT_TRUE(SetFileAttributesA(destination.c_str(), attributes));
        EXPECT_TRUE(CopyOneFile("a.txt", m_source.path(), m_install.path(), nullptr));
        EXPECT_EQ(ReadFileText(destination), "alpha");
        // Replaced directly, not moved aside as if it were in use.
        EXPECT_EQ(ListTree(m_install.path()), std::vector<std::string>{"a.txt"});
        DeleteTree(destination);
    }
}

TEST_F(FilePlacement, CreateFolderChainMakesEveryLevel) {
    // Root-relative: the chain must not appear below the current directory.
    TempFolder current;
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryA(current.path().c_str()));
    const std::string rootRelative = m_install.path().substr(2);  // without "C:"
    std::string slashes = m_install / "s1/s2/s3/";
    std::replace(slashes.begin(), slashes.end(), '\\', '/');

    CreateFolderChain(m_install / "p1\\p2\\p3\\");
    CreateFolderChain(slashes);
    CreateFolderChain(rootRelative + "\\r1\\r2");
    SetCurrentDirectoryA(before);

    EXPECT_TRUE(FolderExists(m_install / "p1\\p2\\p3"));
    EXPECT_TRUE(FolderExists(m_install / "s1\\s2\\s3"));
    EXPECT_TRUE(FolderExists(m_install / "r1\\r2"));
    EXPECT_TRUE(ListTree(current.path()).empty());
}

// A release and an install folder side by side below one folder that also
// holds files and folders of its own: whatever a manifest line says, they
// stay as they are.
class PlacementStaysInside : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"a", "a\\b", "a\\b\\rel", "a\\b\\rel\\data", "pf", "pf\\Tavelon 6x",
                                   "pf\\Tavelon 6", "keep", "emptyfolder"})
            ASSERT_TRUE(CreateDirectoryA((m_outer / folder).c_str(), nullptr)) << folder;
        for (const char* file : {"a\\b\\rel\\readme.txt", "a\\b\\rel\\data\\1.dat", "a\\evil.txt",
                                 "a\\b\\evil.txt", "a\\tavnolib.dll", "important.txt", "important2.txt",
                                 "keep\\keep.txt", "pf\\neighbour.txt", "pf\\Tavelon 6x\\file.txt"})
            WriteFileText(m_outer / file, std::string("outside: ") + file);
        for (const char* file : {"important2.txt", "keep\\keep.txt"})
            ASSERT_TRUE(SetFileAttributesA((m_outer / file).c_str(), FILE_ATTRIBUTE_READONLY));
        g_setup.sourceDir = m_outer / "a\\b\\rel";
        g_setup.installDir = m_outer / "pf\\Tavelon 6";
        g_setup.wow64Probe = LookUpWow64Probe();
        g_setup.installFailed = false;
    }

    TempFolder m_outer;
};

TEST_F(PlacementStaysInside, EntriesThatLeaveTheirFolderArePassedOverAsFailed) {
    const char* const kLines[] = {
        "File Copy: ..\\..\\evil.txt",
        "File Copy: readme.txt > ..\\..\\evil.txt",
        "File Copy: readme.txt > ..\\..\\important2.txt",  // read-only, existing
        "File Copy: readme.txt > ..\\..\\keep\\keep.txt",
        "File Copy: readme.txt > ..\\neighbour.txt",
        "File Copy: readme.txt > ..\\Tavelon 6x\\file.txt",
        "File Copy: ..\\..\\*.txt",
        "File Copy: ..\\*.txt",
        "File Copy: data\\..\\..\\..\\tavnolib.dll",
        "File Copy: ./../../evil.txt",
        "File Copy: readme.txt > ..//..//evil.txt",
        "File Copy: readme.txt > ../../evil.txt",
        "File Copy: readme.txt > data\\..\\..\\x.txt",
        "File Copy: readme.txt > ..",
        "File Copy: readme.txt > .",
        "File Copy: readme.txt >",        // the install folder itself
        "File Copy: readme.txt >   ",
        "File Copy: > readme.txt",        // the setup's folder itself
        "File Copy x64: ..\\..\\evil.txt",
        "File Copy ind: ..\\..\\tavnolib.dll",
        "Make Dir: ..\\..\\x",
        "Make Dir: data\\..\\..\\y",
        "Make Dir: ..\\..\\emptyfolder",
        "Make Dir: ..",
    };
    const PrefixSnapshot before = TakeFileSnapshot(m_outer.path());
    for (const char* line : kLines) {
        SCOPED_TRACE(line);
        g_setup.installFailed = false;
        WriteFileText(g_setup.sourceDir + "\\TavUnInst.log",
                      std::string(line) + "\r\nFile Copy: readme.txt\r\n");
        const std::vector<std::string> pending = PendingFileOperations();

        PlaceFiles(g_setup.sourceDir + "\\TavUnInst.log");

        EXPECT_TRUE(g_setup.installFailed);
        // The entry after it is placed as always.
        EXPECT_EQ(ListTree(g_setup.installDir), std::vector<std::string>{"readme.txt"});
        DeleteFileA((g_setup.installDir + "\\readme.txt").c_str());
        PrefixSnapshot after = TakeFileSnapshot(m_outer.path());
        after.erase(g_setup.sourceDir + "\\TavUnInst.log");
        EXPECT_EQ(CompareSnapshots(before, after), std::vector<std::string>{});
        EXPECT_EQ(PendingFileOperations(), pending);
    }
}

TEST_F(FilePlacement, FailedEntriesMarkTheInstallFailed) {
    const char kNoText[] = "MZ\x90\0\x03\0\0\0\x04\0\xff\xff\0\0\xb8";
    struct Case {
        const char* note;
        bool present;  // false: no manifest at all
        std::string manifest;
        bool failed;
        int notPlaced;  // entries counted as not placed
    } const cases[] = {
        {"every entry placed", true, "File Copy: a.txt\nMake Dir: data\nFile Copy: data\\*.dat\n", false, 0},
        {"a pattern that matches nothing", true, "File Copy: a.txt\nFile Copy: *.none\n", false, 0},
        {"a Make Dir for a folder already there", true, "Make Dir: data\nMake Dir: data\nFile Copy: a.txt\n",
         false, 0},
        {"entries that don't apply", true,
         "File Copy x64: x64.dll\nFile Copy ind: version.dll\nFile Copy: a.txt\n", false, 0},
        {"no manifest", false, "", true, 0},
        {"an empty manifest", true, "", true, 0},
        {"a manifest of comments only", true, "; Tavelon 6\nfile copy: a.txt\n", true, 0},
        {"a manifest that is no text", true, std::string(kNoText, sizeof kNoText - 1), true, 0},
        {"a plain name that is missing", true, "File Copy: a.txt\nFile Copy: gone.txt\nFile Copy: b.txt\n",
         true, 1},
        {"a rename of a missing source", true, "File Copy: gone.txt > g.txt\n", true, 1},
        {"a plain name that is a folder", true, "File Copy: data\n", true, 1},
        {"a Make Dir whose parent is missing", true, "Make Dir: no\\such\nFile Copy: a.txt\n", true, 1},
        {"a copy into a subfolder that is missing", true, "File Copy: a.txt\nFile Copy: data\\*.dat\n", true, 1},
        {"three failures among placed entries", true,
         "File Copy: gone.txt\nFile Copy: a.txt\nFile Copy: ..\\out.txt\nMake Dir: data\nFile Copy: data\n",
         true, 3},
    };
    // The x64 line applies only under WOW64: it isn't placed on 32-bit Windows.
    g_setup.wow64Probe = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        TempFolder install;
        g_setup.installDir = install.path();
        g_setup.installFailed = false;
        g_setup.entriesNotPlaced = 0;
        if (c.present)
            PlaceManifest(c.manifest);
        else
            PlaceFiles(m_source / "TavUnInst.log");
        EXPECT_EQ(g_setup.installFailed, c.failed);
        EXPECT_EQ(g_setup.entriesNotPlaced, c.notPlaced);
    }
}

TEST_F(FilePlacement, EachEntryToPlaceIsOneStepOfProgress) {
    // Entries that don't apply here are steps too; lines of other kinds
    // aren't. Numbering goes on from the steps before placement.
    const std::string manifest = m_source / "TavUnInst.log";
    WriteFileText(manifest,
                  "File Copy: a.txt\nFile Del: old.txt\nMake Dir: data\n; remark\n"
                  "File Copy x64: x64.dll\nFile Copy ind: version.dll\nFile Copy: data\\*.dat\n"
                  "File Copy: gone.txt\n");
    g_setup.wow64Probe = nullptr;
    EXPECT_EQ(CountPlacementEntries(manifest), 6);
    EXPECT_EQ(CountPlacementEntries(m_source / "missing.log"), 0);
    RecordedProgress progress;
    PlaceFiles(manifest, &progress, 2);
    EXPECT_EQ(progress.steps, (std::vector<std::string>{"2 a.txt", "3 data", "4 x64.dll", "5 version.dll",
                                                        "6 data\\*.dat", "7 gone.txt"}));
    EXPECT_EQ(g_setup.entriesNotPlaced, 1);
}

TEST_F(FilePlacement, FolderInTheDestinationsPlaceIsLeftAlone) {
    // The user keeps a folder where a file of the product goes.
    const std::string destination = m_install / "a.txt";
    ASSERT_TRUE(CreateDirectoryA(destination.c_str(), nullptr));
    WriteFileText(destination + "\\mine.txt", "the user's");
    const std::vector<std::string> pending = PendingFileOperations();

    EXPECT_FALSE(CopyOneFile("a.txt", m_source.path(), m_install.path(), nullptr));
    EXPECT_FALSE(CopyOneFile("b.txt", m_source.path(), m_install.path(), "a.txt"));
    PlaceManifest("File Copy: a.txt\nFile Copy: b.txt\n");
    EXPECT_TRUE(g_setup.installFailed);

    EXPECT_EQ(ListTree(m_install.path()), (std::vector<std::string>{"a.txt\\", "a.txt\\mine.txt", "b.txt"}));
    EXPECT_EQ(PendingFileOperations(), pending);
    SimulateRestart();
    EXPECT_EQ(ReadFileText(destination + "\\mine.txt"), "the user's");
}

TEST_F(FilePlacement, FoldersAPatternMatchesArePassedOver) {
    // Folders spread among the files, so that the file system returns some
    // of them before files.
    for (const char* folder : {"Samples", "Samples\\Aaa.tvs", "Samples\\Mmm.tvs", "Samples\\Zzz.tvs"})
        ASSERT_TRUE(CreateDirectoryA((m_source / folder).c_str(), nullptr));
    for (const char* file : {"Samples\\Bbb.tvs", "Samples\\Nnn.tvs", "Samples\\Yyy.tvs", "Samples\\Zzz.tvs\\in.tvs"})
        WriteFileText(m_source / file, file);
    ASSERT_TRUE(CreateDirectoryA((m_install / "Samples").c_str(), nullptr));

    bool failed = true;
    EXPECT_EQ(CopyMatching("Samples\\*.tvs", m_install.path(), m_source.path(), &failed), 3);
    EXPECT_FALSE(failed);
    EXPECT_EQ(ListTree(m_install.path()),
              (std::vector<std::string>{"Samples\\", "Samples\\Bbb.tvs", "Samples\\Nnn.tvs", "Samples\\Yyy.tvs"}));
}

// The in-use cases: a running program can be renamed but not deleted; a
// file opened without FILE_SHARE_DELETE can't even be moved.

class FileInUse : public FilePlacement {
protected:
    void SetUp() override {
        FilePlacement::SetUp();
        m_exe = m_install / "Tavlo6.exe";
        ASSERT_TRUE(CopyFileA((ReleaseDir() + "\\Tavlo6.exe").c_str(), m_exe.c_str(), FALSE));
        m_oldImage = ReadFileText(m_exe);
        ASSERT_FALSE(m_oldImage.empty());
        WriteFileText(m_source / "Tavlo6.exe", "new build");
    }
    std::string m_exe;
    std::string m_oldImage;
};

TEST_F(FileInUse, RunningProgramIsMovedAsideToOld) {
    RunningProgram program(m_exe);
    ASSERT_TRUE(program.running());
    EXPECT_TRUE(CopyOneFile("Tavlo6.exe", m_source.path(), m_install.path(), nullptr));
    EXPECT_EQ(ReadFileText(m_exe), "new build");
    EXPECT_TRUE(ReadFileText(m_exe + ".old") == m_oldImage);

    program.Stop();
    SimulateRestart();
    EXPECT_EQ(ListTree(m_install.path()), std::vector<std::string>{"Tavlo6.exe"});
    EXPECT_EQ(ReadFileText(m_exe), "new build");
}

TEST_F(FileInUse, UndeletableOldGivesOld2) {
    WriteFileText(m_exe + ".old", "stuck");
    RunningProgram program(m_exe);
    ASSERT_TRUE(program.running());
    {
        platform::KernelHandle stuck = HoldOpen(m_exe + ".old", FILE_SHARE_READ);
        ASSERT_TRUE(stuck);
        EXPECT_TRUE(CopyOneFile("Tavlo6.exe", m_source.path(), m_install.path(), nullptr));
        EXPECT_EQ(ReadFileText(m_exe), "new build");
        EXPECT_EQ(ReadFileText(m_exe + ".old"), "stuck");
        EXPECT_TRUE(ReadFileText(m_exe + ".old2") == m_oldImage);
    }
    program.Stop();
    SimulateRestart();
    EXPECT_EQ(ListTree(m_install.path()), std::vector<std::string>{"Tavlo6.exe"});
}

TEST_F(FileInUse, UnmovableFileIsReplacedThroughNewAtRestart) {
    {
        // No write sharing either, so that the direct copy is refused too.
        platform::KernelHandle lock = HoldOpen(m_exe, FILE_SHARE_READ);
        ASSERT_TRUE(lock);
        // Placed: the new content is registered to take the old file's place.
        EXPECT_TRUE(CopyOneFile("Tavlo6.exe", m_source.path(), m_install.path(), nullptr));
        EXPECT_TRUE(ReadFileText(m_exe) == m_oldImage);
        EXPECT_EQ(ReadFileText(m_exe + ".new"), "new build");
        EXPECT_EQ(PendingFileOperations().size(), 4u);  // the deletion, then the rename
    }
    SimulateRestart();
    EXPECT_EQ(ListTree(m_install.path()), std::vector<std::string>{"Tavlo6.exe"});
    EXPECT_EQ(ReadFileText(m_exe), "new build");
}

// Through the install's staging name, a file in use is replaced as
// without one, and the staging name is free again.
TEST_F(FileInUse, StagedReplacementFallsBackAsWithoutStaging) {
    TempFolder staging;
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "a running program" : "held open without delete sharing");
        {
            std::unique_ptr<RunningProgram> program;
            platform::KernelHandle lock;
            if (running)
                program.reset(new RunningProgram(m_exe));
            else
                lock = HoldOpen(m_exe, FILE_SHARE_READ);
            const StagedReplacement staged(staging / "copy.tmp");
            EXPECT_TRUE(CopyOneFile("Tavlo6.exe", m_source.path(), m_install.path(), nullptr));
            EXPECT_TRUE(ListFolder(staging.path()).empty());
            EXPECT_EQ(ListTree(m_install.path()),
                      (std::vector<std::string>{"Tavlo6.exe", running ? "Tavlo6.exe.old" : "Tavlo6.exe.new"}));
        }
        SimulateRestart();
        EXPECT_EQ(ListTree(m_install.path()), std::vector<std::string>{"Tavlo6.exe"});
        EXPECT_EQ(ReadFileText(m_exe), "new build");
        ASSERT_TRUE(CopyFileA((ReleaseDir() + "\\Tavlo6.exe").c_str(), m_exe.c_str(), FALSE));
    }
}

TEST_F(FileInUse, SecondReplacementBeforeTheRestartKeepsTheFile) {
    // Setup run twice while the file stays locked: the restart must leave
    // the later build in place, not delete it after the first swap.
    {
        platform::KernelHandle lock = HoldOpen(m_exe, FILE_SHARE_READ);
        ASSERT_TRUE(lock);
        EXPECT_TRUE(CopyOneFile("Tavlo6.exe", m_source.path(), m_install.path(), nullptr));
        WriteFileText(m_source / "Tavlo6.exe", "newer build");
        // The swap registered by the first run puts the refreshed copy in place.
        EXPECT_TRUE(CopyOneFile("Tavlo6.exe", m_source.path(), m_install.path(), nullptr));
        EXPECT_EQ(ReadFileText(m_exe + ".new"), "newer build");
        EXPECT_EQ(PendingFileOperations().size(), 4u);  // registered once
    }
    SimulateRestart();
    EXPECT_EQ(ListTree(m_install.path()), std::vector<std::string>{"Tavlo6.exe"});
    EXPECT_EQ(ReadFileText(m_exe), "newer build");
}

TEST_F(FileInUse, UnmovableFileStaysWhenNoFreshCopyCanBeMade) {
    ASSERT_TRUE(CreateDirectoryA((m_exe + ".new").c_str(), nullptr));  // blocks the fresh copy
    {
        platform::KernelHandle lock = HoldOpen(m_exe, FILE_SHARE_READ);
        ASSERT_TRUE(lock);
        EXPECT_FALSE(CopyOneFile("Tavlo6.exe", m_source.path(), m_install.path(), nullptr));
    }
    SimulateRestart();
    EXPECT_TRUE(ReadFileText(m_exe) == m_oldImage);
}

TEST_F(FileInUse, RunningProgramStaysWhenTheNewCopyFails) {
    RunningProgram program(m_exe);
    ASSERT_TRUE(program.running());
    {
        // The source can't be read, so nothing could take the old file's place.
        platform::KernelHandle lock = HoldOpen(m_source / "Tavlo6.exe", 0);
        ASSERT_TRUE(lock);
        EXPECT_FALSE(CopyOneFile("Tavlo6.exe", m_source.path(), m_install.path(), nullptr));
    }
    program.Stop();
    SimulateRestart();
    EXPECT_EQ(ListTree(m_install.path()), std::vector<std::string>{"Tavlo6.exe"});
    EXPECT_TRUE(ReadFileText(m_exe) == m_oldImage);
}

// A full disk, made by a copy that writes half of the file and fails as
// Windows does when the disk fills up (Wine's disk can't easily be filled).

BOOL WINAPI CopyCutShort(LPCWSTR source, LPCWSTR destination, BOOL failIfExists) {
    if (failIfExists && GetFileAttributesW(destination) != INVALID_FILE_ATTRIBUTES) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    const std::string text = ReadFileText(platform::Narrow(source));
    platform::KernelHandle file(CreateFileW(destination, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return FALSE;
    DWORD written = 0;
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size() / 2), &written, nullptr);
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

// The same for the copies written through a handle: half of each write,
// then the error.
BOOL WINAPI WriteCutShort(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
    WriteFile(file, data, size / 2, written, overlapped);
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

class FullDisk : public FilePlacement {
protected:
    void SetUp() override {
        FilePlacement::SetUp();
        WriteFileText(m_source / "a.txt", "alpha of the new release, longer than before");
        platform::Calls().copyFile = CopyCutShort;
        platform::Calls().writeFile = WriteCutShort;
    }
    void TearDown() override {
        platform::Calls().copyFile = CopyFileW;
        platform::Calls().writeFile = WriteFile;
        FilePlacement::TearDown();
    }
};

// The file's identity: replaced through a move, a file is another one.
std::string FileIdentity(const std::string& path) {
    platform::KernelHandle file(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file || !GetFileInformationByHandle(file.get(), &info)) return std::string();
    return std::to_string(info.nFileIndexHigh) + ":" + std::to_string(info.nFileIndexLow);
}

// Gives path the last-write time of model, as a copy of it would have.
void TakeTimeOf(const std::string& path, const std::string& model) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(model.c_str(), GetFileExInfoStandard, &data));
    platform::KernelHandle file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.valid());
    ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &data.ftLastWriteTime));
}

// A re-install over what an install left: a file with the source's size,
// time, attributes and bytes stays as it is; every other one is replaced
// through the staging name, which is free again afterwards.
TEST_F(FilePlacement, ReinstallLeavesFilesThatHoldTheSameBytesAndReplacesTheRest) {
    TempFolder staging;
    const std::string manifest = "File Copy: a.txt\r\nFile Copy: b.txt\r\nMake Dir: data\r\nFile Copy: data\\*.dat\r\n";
    PlaceManifest(manifest);
    // data\1.dat as a copy cut short after its size was set would leave it:
    // the size and time of the source, other bytes.
    WriteFileText(m_install / "data\\1.dat", "ONE");
    TakeTimeOf(m_install / "data\\1.dat", m_source / "data\\1.dat");
    // An older release's file: other bytes, another time.
    WriteFileText(m_install / "data\\2.dat", "two of an older release");
    // The same bytes and time, but hidden.
    ASSERT_TRUE(SetFileAttributesA((m_install / "b.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    const std::string same = FileIdentity(m_install / "a.txt");
    const std::string hidden = FileIdentity(m_install / "b.txt");
    ASSERT_FALSE(same.empty());

    {
        const StagedReplacement staged(staging / "copy.tmp");
        PlaceManifest(manifest);
    }

    EXPECT_FALSE(g_setup.installFailed);
    EXPECT_EQ(FileIdentity(m_install / "a.txt"), same);
    EXPECT_NE(FileIdentity(m_install / "b.txt"), hidden);
    EXPECT_EQ(GetFileAttributesA((m_install / "b.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    for (const char* name : {"a.txt", "b.txt", "data\\1.dat", "data\\2.dat"})
        EXPECT_EQ(ReadFileText(m_install / name), ReadFileText(m_source / name)) << name;
    EXPECT_EQ(ListTree(m_install.path()),
              (std::vector<std::string>{"a.txt", "b.txt", "data\\", "data\\1.dat", "data\\2.dat"}));
    EXPECT_TRUE(ListFolder(staging.path()).empty());
    EXPECT_TRUE(PendingFileOperations().empty());
}

// A re-install of many files: those that exist are replaced on worker
// threads, each through a staging name of its own, and those the workers
// can't rename over are placed afterwards as without workers.
TEST_F(FilePlacement, ReinstallOfManyFilesReplacesEachOrFallsBack) {
    TempFolder staging;
    const int kFiles = 120;
    std::string manifest = "Make Dir: data\r\nFile Copy: data\\*.bin\r\n";
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        WriteFileText(m_source / name, "new " + std::to_string(i));
        WriteFileText(m_install / name, "old release " + std::to_string(i));
        WriteFileText(m_source / ("data\\" + std::to_string(i) + ".bin"), "data " + std::to_string(i));
        manifest += "File Copy: " + name + "\r\n";
    }
    CreateDirectoryA((m_install / "data").c_str(), nullptr);
    for (int i = 0; i < kFiles; i += 2)
        WriteFileText(m_install / ("data\\" + std::to_string(i) + ".bin"), "older data");
    // Held open without delete sharing: neither renamed over nor moved.
    const std::string held = m_install / "f7.txt";
    // A second entry for a file queued by the first: the later one wins.
    manifest += "File Copy: a.txt > f9.txt\r\n";
    {
        platform::KernelHandle lock = HoldOpen(held, FILE_SHARE_READ);
        ASSERT_TRUE(lock);
        const StagedReplacement staged(staging / "copy.tmp");
        PlaceManifest(manifest);
        EXPECT_TRUE(ListFolder(staging.path()).empty());
        EXPECT_EQ(ReadFileText(held), "old release 7");
        EXPECT_EQ(ReadFileText(held + ".new"), "new 7");
    }
    EXPECT_FALSE(g_setup.installFailed);
    EXPECT_EQ(g_setup.entriesNotPlaced, 0);
    SimulateRestart();
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        EXPECT_EQ(ReadFileText(m_install / name), i == 9 ? "alpha" : "new " + std::to_string(i)) << name;
        const std::string data = "data\\" + std::to_string(i) + ".bin";
        EXPECT_EQ(ReadFileText(m_install / data), "data " + std::to_string(i)) << data;
    }
    EXPECT_EQ(ListTree(m_install.path()).size(), 2u * kFiles + 1);
}

// A fresh install of many files: the workers copy onto the names the
// listing of the install folder doesn't hold. A name taken since (by a
// rename entry placed by placement itself) or queued by an earlier entry
// is settled as without workers, and a folder entry waits for a copy of
// its name.
TEST_F(FilePlacement, FreshCopiesOnWorkersGiveWayToNamesTakenMeanwhile) {
    TempFolder staging;
    const int kFiles = 60;
    std::string manifest;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        WriteFileText(m_source / name, "new " + std::to_string(i));
        manifest += "File Copy: " + name + "\r\n";
        // f5.txt is made by the rename before its own entry, after the
        // install folder was listed; f3.txt is named twice.
        if (i == 0) manifest += "File Copy: a.txt > f5.txt\r\n";
        if (i == 4) manifest += "File Copy: f3.txt\r\n";
    }
    manifest += "Make Dir: f11.txt\r\n";
    {
        const StagedReplacement staged(staging / "copy.tmp");
        PlaceManifest(manifest);
        EXPECT_TRUE(ListFolder(staging.path()).empty());
    }
    // Only the folder entry fails: a file of its name was placed first.
    EXPECT_EQ(g_setup.entriesNotPlaced, 1);
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        EXPECT_EQ(ReadFileText(m_install / name), "new " + std::to_string(i)) << name;
    }
    EXPECT_EQ(ListTree(m_install.path()).size(), static_cast<size_t>(kFiles));
}

// A copy, onto a free name or replacing a file through the staging name,
// carries the source's time and attributes, so that the next install finds
// the file in place and leaves it.
TEST_F(FilePlacement, CopiesCarryTimeAndAttributes) {
    TempFolder staging;
    const DWORD attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    const std::string source = m_source / "a.txt";
    const std::string destination = m_install / "a.txt";
    auto place = [&] {
        ASSERT_TRUE(SetFileAttributesA(source.c_str(), attributes));
        {
            const StagedReplacement staged(staging / "copy.tmp");
            PlaceManifest("File Copy: a.txt\r\n");
        }
        SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL);
    };
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing an older file" : "onto a free name");
        if (replacing) WriteFileText(destination, "alpha of an older release");
        place();
        EXPECT_EQ(ReadFileText(destination), ReadFileText(source));
        EXPECT_EQ(GetFileAttributesA(destination.c_str()) & attributes, attributes);
        WIN32_FILE_ATTRIBUTE_DATA from, to;
        ASSERT_TRUE(GetFileAttributesExA(source.c_str(), GetFileExInfoStandard, &from));
        ASSERT_TRUE(GetFileAttributesExA(destination.c_str(), GetFileExInfoStandard, &to));
        EXPECT_EQ(CompareFileTime(&from.ftLastWriteTime, &to.ftLastWriteTime), 0);
        EXPECT_TRUE(ListFolder(staging.path()).empty());

        const std::string identity = FileIdentity(destination);
        place();
        EXPECT_EQ(FileIdentity(destination), identity);
        SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(destination.c_str());
    }
}

TEST_F(FullDisk, ExistingFileStaysAsItWasAndNoCopyIsLeft) {
    const struct {
        const char* note;
        DWORD attributes;
        DWORD share;  // 0: not held open
    } cases[] = {
        {"a plain file", FILE_ATTRIBUTE_NORMAL, 0},
        {"a read-only file", FILE_ATTRIBUTE_READONLY, 0},
        {"a hidden file", FILE_ATTRIBUTE_HIDDEN, 0},
        // Neither moved nor replaced: its ".new" copy would be cut short.
        {"a file held open without delete sharing", FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ},
    };
    const std::string destination = m_install / "a.txt";
    TempFolder staging;
    // Copied beside the file, and through the install's staging folder.
    for (const bool staged : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.note) + (staged ? ", staged" : ""));
        WriteFileText(destination, "alpha as installed");
        ASSERT_TRUE(SetFileAttributesA(destination.c_str(), c.attributes));
        {
            platform::KernelHandle held;
            if (c.share != 0) held = HoldOpen(destination, c.share);
            const StagedReplacement stagedCopies(staged ? staging / "copy.tmp" : std::string());
            EXPECT_FALSE(CopyOneFile("a.txt", m_source.path(), m_install.path(), nullptr));
        }
        EXPECT_TRUE(ListFolder(staging.path()).empty());
        EXPECT_EQ(ReadFileText(destination), "alpha as installed");
        const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
        EXPECT_EQ(GetFileAttributesA(destination.c_str()) & kept, c.attributes & kept);
        EXPECT_EQ(ListTree(m_install.path()), std::vector<std::string>{"a.txt"});
        EXPECT_TRUE(PendingFileOperations().empty());
        SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(destination.c_str());
    }
}

TEST_F(FullDisk, ReinstallKeepsEveryOldFileAndFailsEachEntry) {
    TempFolder staging;
    std::string manifest = "File Copy: *.dat\r\n";
    for (int i = 0; i < 40; ++i) {
        const std::string name = std::to_string(i);
        WriteFileText(m_source / (name + ".txt"), "new release " + name);
        WriteFileText(m_source / (name + ".dat"), "new release " + name);
        WriteFileText(m_install / (name + ".txt"), "as installed");
        WriteFileText(m_install / (name + ".dat"), "as installed");
        manifest += "File Copy: " + name + ".txt\r\n";
    }
    {
        const StagedReplacement staged(staging / "copy.tmp");
        PlaceManifest(manifest);
    }
    EXPECT_TRUE(g_setup.installFailed);
    // Each plain entry, and the pattern once.
    EXPECT_EQ(g_setup.entriesNotPlaced, 41);
    EXPECT_TRUE(ListFolder(staging.path()).empty());
    for (const std::string& name : ListTree(m_install.path()))
        EXPECT_EQ(ReadFileText(m_install / name), "as installed") << name;
    EXPECT_EQ(ListTree(m_install.path()).size(), 80u);
    EXPECT_TRUE(PendingFileOperations().empty());
}

TEST_F(FullDisk, FreshInstallLeavesNoCutShortFiles) {
    TempFolder staging;
    // Copied by placement itself, and on workers (with a staging folder).
    for (const bool staged : {false, true}) {
        SCOPED_TRACE(staged ? "on workers" : "by placement");
        // Each kind of entry placement copies through: a plain name (looked
        // up in the listing), a pattern, a rename.
        {
            const StagedReplacement stagedCopies(staged ? staging / "copy.tmp" : std::string());
            PlaceManifest("File Copy: a.txt\r\nMake Dir: data\r\nFile Copy: data\\*.dat\r\n"
                          "File Copy: b.txt > renamed.txt\r\n");
        }
        EXPECT_TRUE(g_setup.installFailed);
        EXPECT_EQ(g_setup.entriesNotPlaced, 3);
        EXPECT_EQ(ListTree(m_install.path()), std::vector<std::string>{"data\\"});
        EXPECT_TRUE(ListFolder(staging.path()).empty());
        g_setup.installFailed = false;
        g_setup.entriesNotPlaced = 0;
    }
}

TEST_F(FullDisk, CopyThatCompletesStillReplaces) {
    // The same detour with a copy that works: the old file is replaced and
    // the temporary name is gone.
    platform::Calls().copyFile = CopyFileW;
    platform::Calls().writeFile = WriteFile;
    WriteFileText(m_install / "a.txt", "alpha as installed");
    EXPECT_TRUE(CopyOneFile("a.txt", m_source.path(), m_install.path(), nullptr));
    EXPECT_EQ(ReadFileText(m_install / "a.txt"), "alpha of the new release, longer than before");
    EXPECT_EQ(ListTree(m_install.path()), std::vector<std::string>{"a.txt"});
}

}  // namespace
