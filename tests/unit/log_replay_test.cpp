// Replaying install logs against real folders, and the sweep of the
// default-named shortcuts through sandboxed Shell Folders values.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "linux_link.h"
#include "platform/system_calls.h"
#include "prefix_snapshot.h"
#include "sandbox.h"
#include "log/log_replay.h"

namespace {

using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::ListFolder;
using testing_support::TempFolder;
using testing_support::WriteFileText;
using Names = std::vector<std::string>;

// Creates each entry below root: a name ending in "\" is a folder, any other
// a small file. Parents come first in the list.
void MakeEntries(const std::string& root, const Names& entries) {
    for (const std::string& e : entries) {
        std::string path = root + "\\" + e;
        if (e.back() == '\\')
            ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
        else
            WriteFileText(path, "x");
    }
}

// Every file and folder below root, as MakeEntries names them, sorted.
Names TreeBelow(const std::string& root, const std::string& prefix = "") {
    Names result;
    for (const std::string& name : ListFolder(root + (prefix.empty() ? "" : "\\" + prefix))) {
        std::string relative = prefix.empty() ? name : prefix + "\\" + name;
        if (FolderExists(root + "\\" + relative)) {
            result.push_back(relative + "\\");
            for (const std::string& inner : TreeBelow(root, relative)) result.push_back(inner);
        } else {
            result.push_back(relative);
        }
    }
    return result;
}

std::string Lines(const Names& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

void SetReadOnly(const std::string& path) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
}

// --- RemoveLoggedLinks -------------------------------------------------

const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The current user's programs, desktop and startup folders, as the Shell
// Folders values of a sandboxed registry name them: the folders where the
// removal may delete logged shortcuts and groups.
class ShortcutFoldersAt {
public:
    ShortcutFoldersAt(const std::string& programs, const std::string& desktop = "",
                      const std::string& startup = "") {
        testing_support::RegSet(HKEY_CURRENT_USER, kShellFolders, "Programs", programs);
        if (!desktop.empty()) testing_support::RegSet(HKEY_CURRENT_USER, kShellFolders, "Desktop", desktop);
        if (!startup.empty()) testing_support::RegSet(HKEY_CURRENT_USER, kShellFolders, "Startup", startup);
    }

private:
    testing_support::RegistrySandbox m_registry;
};

TEST(RemoveLoggedLinks, ShortcutsGoFirstThenTheGroupClimbsToTheFirstFullFolder) {
    TempFolder programs;
    ShortcutFoldersAt registered(programs.path());
    const std::string group = programs / "Tools\\Tavelon 6";
    MakeEntries(programs.path(), {"Tools\\", "Tools\\Tavelon 6\\", "Tools\\Tavelon 6\\a.lnk",
                                  "Tools\\Tavelon 6\\b.lnk", "Other\\", "Other\\ro.lnk",
                                  "Other\\x.lnk", "user.lnk"});
    SetReadOnly(programs / "Other\\ro.lnk");
    TempFolder logs;
    // The group entry stands before its shortcuts: only the two passes
    // empty the folder in time.
    WriteFileText(logs / "TavUnInst.log",
                  Lines({"File Copy: Tavlo6.exe", "Made Dir: " + group, "Shell Link: " + group + "\\a.lnk",
                         "Shell Link: " + group + "\\b.lnk", "Shell Link: " + programs / "Other\\ro.lnk",
                         "Shell Link: " + programs / "Other\\x.lnk", "shell link: " + programs / "user.lnk"}));

    RemoveLoggedLinks(logs / "TavUnInst.log");

    // Tavelon 6 and Tools went; the climb stopped at the programs folder,
    // which still holds user.lnk. The read-only shortcut is left alone.
    EXPECT_EQ(TreeBelow(programs.path()), (Names{"Other\\", "Other\\ro.lnk", "user.lnk"}));
}

TEST(RemoveLoggedLinks, UsersOwnShortcutKeepsTheGroup) {
    TempFolder programs;
    ShortcutFoldersAt registered(programs.path());
    const std::string group = programs / "Tavelon 6";
    MakeEntries(programs.path(), {"Tavelon 6\\", "Tavelon 6\\a.lnk", "Tavelon 6\\mine.lnk"});
    TempFolder logs;
    WriteFileText(logs / "TavUnInst.log",
                  Lines({"Made Dir: " + group, "Shell Link: " + group + "\\a.lnk"}));

    RemoveLoggedLinks(logs / "TavUnInst.log");
    EXPECT_EQ(TreeBelow(programs.path()), (Names{"Tavelon 6\\", "Tavelon 6\\mine.lnk"}));
}

// Whatever a log says, only ".lnk" files in the shortcut folders are
// deleted, and only group folders below a programs folder are removed.
TEST(RemoveLoggedLinks, NothingOutsideTheShortcutFoldersIsTouched) {
    TempFolder root;
    MakeEntries(root.path(), {"Menu\\", "Menu\\Programs\\", "Menu\\Programs\\Tools\\", "Menu\\Programs\\Tools\\G\\",
                              "Menu\\Programs\\Tools\\G\\a.lnk", "Menu\\Programs\\notes.txt",
                              "Menu\\Programs\\b.lnk", "Menu\\beside.lnk", "Menu\\Empty\\", "Desktop\\",
                              "Desktop\\Tavelon 6.lnk", "Desktop\\Tavelon 6.lnk.txt", "Startup\\",
                              "Startup\\Tavelon 6.lnk", "keep\\", "keep\\keep.txt", "keep\\keep.lnk",
                              "data\\", "data\\empty\\", "Programs2\\", "Programs2\\x.lnk"});
    SetReadOnly(root / "keep\\keep.txt");
    const std::string programs = root / "Menu\\Programs";
    ShortcutFoldersAt registered(programs, root / "Desktop", root / "Startup");
    TempFolder logs;
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryA(programs.c_str()));
    WriteFileText(logs / "TavUnInst.log",
                  Lines({"Shell Link: " + root / "keep\\keep.txt",       // anywhere
                         "Shell Link: " + root / "keep\\keep.lnk",       // a shortcut elsewhere
                         "Shell Link: " + programs + "\\..\\beside.lnk",  // climbs out
                         "Shell Link: " + programs + "\\notes.txt",      // no shortcut
                         "Shell Link: " + root / "Desktop\\Tavelon 6.lnk.txt",
                         "Shell Link: " + root / "Programs2\\x.lnk",     // a sibling's name begins alike
                         "Shell Link: b.lnk",                            // relative: the installer logs none
                         "Made Dir: " + root / "data\\empty",
                         "Made Dir: " + programs,                        // the programs folder itself
                         "Made Dir: " + programs + "\\..\\Empty",
                         "Made Dir: " + programs + "\\Tools\\..\\..\\Empty",
                         "Made Dir: Tools",
                         // What the installer logs goes as always, also written otherwise.
                         "Shell Link: " + programs + "\\Tools\\G\\a.lnk",
                         "Shell Link: " + root / "Desktop/Tavelon 6.lnk",
                         "Shell Link: " + root / "Startup\\\\Tavelon 6.LNK",
                         "Made Dir: " + programs + "\\Tools\\G"}));

    RemoveLoggedLinks(logs / "TavUnInst.log");
    SetCurrentDirectoryA(before);

    // Tools\G and Tools went; the climb stopped below the programs folder.
    EXPECT_EQ(TreeBelow(root.path()),
              (Names{"Desktop\\", "Desktop\\Tavelon 6.lnk.txt", "Menu\\", "Menu\\Empty\\", "Menu\\Programs\\",
                     "Menu\\Programs\\b.lnk", "Menu\\Programs\\notes.txt", "Menu\\beside.lnk", "Programs2\\",
                     "Programs2\\x.lnk", "Startup\\", "data\\", "data\\empty\\", "keep\\", "keep\\keep.lnk",
                     "keep\\keep.txt"}));
    EXPECT_NE(GetFileAttributesA((root / "keep\\keep.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST(RemoveLoggedLinks, ClimbStopsBelowAnEmptyProgramsFolder) {
    TempFolder root;
    MakeEntries(root.path(), {"Start Menu\\", "Start Menu\\Programs\\", "Start Menu\\Programs\\Tavelon 6\\",
                              "Start Menu\\Programs\\Tavelon 6\\a.lnk"});
    const std::string programs = root / "Start Menu\\Programs";
    ShortcutFoldersAt registered(programs);
    TempFolder logs;
    WriteFileText(logs / "TavUnInst.log", Lines({"Made Dir: " + programs + "\\Tavelon 6",
                                                 "Shell Link: " + programs + "\\Tavelon 6\\a.lnk"}));

    RemoveLoggedLinks(logs / "TavUnInst.log");
    EXPECT_EQ(TreeBelow(root.path()), (Names{"Start Menu\\", "Start Menu\\Programs\\"}));
}

TEST(RemoveLoggedLinks, MissingLogChangesNothing) {
    TempFolder programs;
    MakeEntries(programs.path(), {"Tavelon 6\\", "Tavelon 6\\a.lnk"});
    RemoveLoggedLinks(programs / "TavUnInst.log");
    EXPECT_EQ(TreeBelow(programs.path()), (Names{"Tavelon 6\\", "Tavelon 6\\a.lnk"}));
}

// --- RemoveLoggedFiles -------------------------------------------------

struct FilesCase {
    const char* note;
    Names log;
    const char* kind;
    Names before;
    Names after;
};

const FilesCase kFilesCases[] = {
    {"every kind deletes, lower-case prefix is no entry",
     {"File Copy: a.exe", "File Copy x64: b64.dll", "File Copy ind: c.dll", "File Overwrite: d.txt",
      "File Del: e.txt", "file copy: f.txt", " File Copy: g.txt"},
     nullptr,
     {"a.exe", "b64.dll", "c.dll", "d.txt", "e.txt", "f.txt", "g.txt"},
     {"f.txt", "g.txt"}},
    {"remark after \" | \" is dropped",
     {"File Copy: readme.txt | shown after install"},
     nullptr,
     {"readme.txt", "keep.txt"},
     {"keep.txt"}},
    {"rename deletes the target, leaves the source",
     {"File Copy: readme.txt >  Read Me.txt"},
     nullptr,
     {"readme.txt", "Read Me.txt"},
     {"readme.txt"}},
    {"wildcard takes files the install didn't place",
     {"File Copy: *.dll"},
     nullptr,
     {"a.dll", "user.dll", "a.dll.txt", "keep.txt"},
     {"a.dll.txt", "keep.txt"}},
    {"subfolder part kept in front of every match; no recursion",
     {"File Copy: Samples\\*.tvs"},
     nullptr,
     {"top.tvs", "Samples\\", "Samples\\a.tvs", "Samples\\b.tvs", "Samples\\Deep\\", "Samples\\Deep\\c.tvs"},
     {"Samples\\", "Samples\\Deep\\", "Samples\\Deep\\c.tvs", "top.tvs"}},
    {"subfolder written with a slash: the match in it goes, not its namesake above",
     {"File Copy: Samples/*.tvs"},
     nullptr,
     {"a.tvs", "Samples\\", "Samples\\a.tvs"},
     {"Samples\\", "a.tvs"}},
    {"folders after files; outer before inner leaves the outer",
     {"Make Dir: Outer", "Make Dir: Outer\\Inner", "Make Dir: Data", "File Copy: Data\\x.dat"},
     nullptr,
     {"Outer\\", "Outer\\Inner\\", "Data\\", "Data\\x.dat"},
     {"Outer\\"}},
    {"kind filter acts on its entries only",
     {"File Copy: a.exe", "File Del: old.dll", "Make Dir: Empty"},
     "File Del: ",
     {"a.exe", "old.dll", "Empty\\"},
     {"a.exe"}},
};

TEST(RemoveLoggedFiles, EntryTable) {
    for (bool trailingBackslash : {false, true}) {
        for (const FilesCase& c : kFilesCases) {
            SCOPED_TRACE(std::string(c.note) + (trailingBackslash ? " (folder\\)" : ""));
            TempFolder install;
            TempFolder logs;
            MakeEntries(install.path(), c.before);
            WriteFileText(logs / "TavUnInst.log", Lines(c.log));
            RemoveLoggedFiles(logs / "TavUnInst.log", install.path() + (trailingBackslash ? "\\" : ""),
                              c.kind);
            EXPECT_EQ(TreeBelow(install.path()), c.after);
        }
    }
}

// An install folder beside files and folders of others: entries that
// resolve to anything but a file or folder below the install folder are
// passed over, and the others do what they always did.
TEST(RemoveLoggedFiles, NothingOutsideTheFolderIsTouched) {
    TempFolder outer;
    MakeEntries(outer.path(), {"important.txt", "important2.txt", "keep\\", "keep\\keep.txt", "emptyfolder\\",
                               "pf\\", "pf\\neighbour.txt", "pf\\Tavelon 6x\\", "pf\\Tavelon 6x\\file.txt",
                               "pf\\Tavelon 6x\\empty\\", "pf\\Tavelon 6\\", "pf\\Tavelon 6\\readme.txt",
                               "pf\\Tavelon 6\\a.txt", "pf\\Tavelon 6\\sub\\", "pf\\Tavelon 6\\Data\\",
                               "pf\\Tavelon 6\\Data\\x.dat", "pf\\Tavelon 6\\keep.me"});
    SetReadOnly(outer / "important2.txt");
    SetReadOnly(outer / "keep\\keep.txt");
    const std::string install = outer / "pf\\Tavelon 6";
    TempFolder logs;
    WriteFileText(logs / "TavUnInst.log",
                  Lines({"File Copy: ..\\*.*", "File Del: ..\\..\\important.txt", "File Del: ..\\..\\*.txt",
                         "File Copy x64: ..\\..\\keep\\*.txt", "File Overwrite: ..\\..\\keep\\keep.txt",
                         "File Copy ind: ..\\..\\important2.txt", "File Copy: readme.txt > ..\\..\\important.txt",
                         "File Copy: Data\\..\\..\\neighbour.txt", "File Del: ./../neighbour.txt",
                         "File Del: ..//neighbour.txt", "File Del: ..\\Tavelon 6x\\*.*", "File Del: ..", "File Del: .",
                         "File Del: Data\\..", "Make Dir: ..\\..\\emptyfolder", "Make Dir: ..\\Tavelon 6x\\empty",
                         "Make Dir: ..", "Make Dir: .", "Make Dir: Data\\..\\..\\..\\emptyfolder",
                         // Entries inside, written otherwise: as always.
                         "File Copy: .\\readme.txt", "File Del: Data//x.dat", "File Copy: sub\\..\\a.txt",
                         "Make Dir: sub", "Make Dir: Data\\.\\"}));
    const testing_support::PrefixSnapshot before = testing_support::TakeFileSnapshot(outer.path());

    RemoveLoggedFiles(logs / "TavUnInst.log", install + "\\", nullptr);

    testing_support::PrefixSnapshot after = testing_support::TakeFileSnapshot(outer.path());
    EXPECT_EQ(testing_support::CompareSnapshots(before, after),
              (Names{"- " + install + "\\Data", "- " + install + "\\Data\\x.dat", "- " + install + "\\a.txt",
                     "- " + install + "\\readme.txt", "- " + install + "\\sub"}));
}

TEST(RemoveLoggedFiles, ReadOnlyProductFileGoesAndMissingLogIsNoOp) {
    TempFolder install;
    MakeEntries(install.path(), {"ro.dat", "hidden.dat"});
    SetReadOnly(install / "ro.dat");
    SetFileAttributesA((install / "hidden.dat").c_str(), FILE_ATTRIBUTE_HIDDEN);

    RemoveLoggedFiles(install / "TavUnInst.log", install.path(), nullptr);
    EXPECT_EQ(TreeBelow(install.path()), (Names{"hidden.dat", "ro.dat"}));

    WriteFileText(install / "TavUnInst.log", Lines({"File Copy: ro.dat", "File Copy: hidden.dat"}));
    RemoveLoggedFiles(install / "TavUnInst.log", install.path(), nullptr);
    EXPECT_EQ(TreeBelow(install.path()), (Names{"TavUnInst.log"}));
}

// --- DeleteMatching ----------------------------------------------------

TEST(DeleteMatching, NamesThatLeaveTheFolderDeleteNothing) {
    TempFolder outer;
    MakeEntries(outer.path(), {"a.log", "In\\", "In\\b.log", "In2\\", "In2\\c.log"});
    for (const char* name : {"..\\*.log", "..\\a.log", "x\\..\\..\\*.log", "../*.log", "..\\In2\\*.*", "..",
                             "*.log\\..\\..\\a.log"})
        EXPECT_EQ(DeleteMatching(name, outer / "In"), 0) << name;
    EXPECT_EQ(DeleteMatching("*.log", ""), 0);  // no folder: nothing is inside it
    EXPECT_EQ(TreeBelow(outer.path()), (Names{"In\\", "In\\b.log", "In2\\", "In2\\c.log", "a.log"}));
}

TEST(DeleteMatching, CountsDeletedFilesAndSkipsWhatDoesNotFit) {
    TempFolder install;
    MakeEntries(install.path(), {"a.log", "b.log", "Sub\\", "Sub\\c.log", "Dir.log\\"});
    EXPECT_EQ(DeleteMatching("*.log", install.path()), 2);  // the folder Dir.log stays
    EXPECT_EQ(DeleteMatching("Sub\\*.log", install.path() + "\\"), 1);
    EXPECT_EQ(DeleteMatching("none.*", install.path()), 0);
    EXPECT_EQ(TreeBelow(install.path()), (Names{"Dir.log\\", "Sub\\"}));

    // A search path past the 259 characters of a path buffer: skipped.
    MakeEntries(install.path(), {"z.log"});
    const std::string longName = std::string(260, '?') + "*.log";
    EXPECT_EQ(DeleteMatching(longName, install.path()), 0);
    EXPECT_TRUE(FileExists(install / "z.log"));
}

// "*.*" also matches "." and "..": the folder searched and the one above it,
// which may be the user's programs folder or Program Files. Folders are not
// deleted, and their attributes are not the removal's to change either.
TEST(DeleteMatching, FoldersKeepTheirAttributes) {
    TempFolder root;
    MakeEntries(root.path(), {"Group\\", "Group\\a.lnk", "Group\\Sub\\"});
    const std::string folders[] = {root.path(), root / "Group", root / "Group\\Sub"};
    for (const std::string& f : folders)
        ASSERT_TRUE(SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_HIDDEN)) << f;
    for (const std::string& f : folders)
        ASSERT_NE(GetFileAttributesA(f.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << f << " can't be hidden";

    EXPECT_EQ(DeleteMatching("*.*", root / "Group\\"), 1);

    EXPECT_FALSE(FileExists(root / "Group\\a.lnk"));
    for (const std::string& f : folders)
        EXPECT_NE(GetFileAttributesA(f.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << f;
}

// --- RemoveStandardShortcuts -------------------------------------------

// The known folders of all users and of the current user, pointed at the
// test's own folders instead of asking the shell.
std::string g_knownFolderRoot;

HRESULT WINAPI FakeFolderPath(HWND, int csidl, HANDLE, DWORD, LPWSTR path) {
    const struct {
        int csidl;
        const char* folder;
    } known[] = {
        {CSIDL_COMMON_STARTUP, "Common\\Startup"},   {CSIDL_COMMON_DESKTOPDIRECTORY, "Common\\Desktop"},
        {CSIDL_COMMON_PROGRAMS, "Common\\Programs"}, {CSIDL_STARTUP, "Current\\Startup"},
        {CSIDL_DESKTOPDIRECTORY, "Current\\Desktop"}, {CSIDL_PROGRAMS, "Current\\Programs"},
    };
    for (const auto& k : known) {
        if ((csidl & ~CSIDL_FLAG_MASK) != k.csidl) continue;
        const std::string folder = g_knownFolderRoot + "\\" + k.folder;
        MultiByteToWideChar(CP_ACP, 0, folder.c_str(), -1, path, MAX_PATH);
        return S_OK;
    }
    return E_FAIL;
}

class StandardShortcutSweep : public ::testing::Test {
protected:
    void SetUp() override {
        g_knownFolderRoot = root.path();
        saved = platform::Calls();
        platform::Calls().folderPath = FakeFolderPath;
    }
    void TearDown() override { platform::Calls() = saved; }

    // A profile's three folders with the product's shortcuts and others'.
    void MakeProfile(const std::string& p, bool onlyOwnShortcuts = false) {
        MakeEntries(root.path(), {p + "\\", p + "\\Startup\\", p + "\\Startup\\Tavelon 6.lnk",
                                  p + "\\Startup\\Other.lnk", p + "\\Desktop\\",
                                  p + "\\Desktop\\Tavelon 6.lnk", p + "\\Desktop\\Tavelon 6 Help.lnk",
                                  p + "\\Programs\\", p + "\\Programs\\Tavelon Six\\",
                                  p + "\\Programs\\Tavelon Six\\a.lnk"});
        MakeGroup(p + "\\Programs\\Tavelon 6", onlyOwnShortcuts);
    }
    // The group with its four shortcuts, and two files of someone else.
    void MakeGroup(const std::string& group, bool onlyOwnShortcuts = false) {
        MakeEntries(root.path(), {group + "\\", group + "\\Tavelon 6.lnk", group + "\\Tavelon 6 Help.lnk",
                                  group + "\\Read about Tavelon 6.lnk", group + "\\Uninstall Tavelon 6.lnk"});
        if (onlyOwnShortcuts) return;
        MakeEntries(root.path(), {group + "\\a.lnk", group + "\\report.docx"});
        SetReadOnly(root / (group + "\\a.lnk"));
    }
    // A loaded profile: its folder in the profile list, its Shell Folders.
    void LoadProfile(const std::string& sid, const std::string& profileFolder, const std::string& values) {
        HKEY list = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                                  ("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + sid).c_str(),
                                  0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &list, nullptr),
                  ERROR_SUCCESS);
        const std::string folder = root / profileFolder;
        RegSetValueExA(list, "ProfileImagePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>(folder.size() + 1));
        RegCloseKey(list);
        const std::string key = sid + "\\" + kShellFolders;
        // Wine spells the value "StartUp": value names ignore letter case.
        testing_support::RegSet(HKEY_USERS, key, "StartUp", root / (values + "\\Startup"));
        testing_support::RegSet(HKEY_USERS, key, "Desktop", root / (values + "\\Desktop"));
        testing_support::RegSet(HKEY_USERS, key, "Programs", root / (values + "\\Programs"));
    }

    testing_support::RegistrySandbox registry;
    TempFolder root;
    platform::SystemCalls saved;
};

// What stays of a profile made by MakeProfile: only the product's own
// shortcut names go, so the group keeps someone else's files.
const Names kSwept = {"Desktop\\",
                      "Desktop\\Tavelon 6 Help.lnk",
                      "Programs\\",
                      "Programs\\Tavelon 6\\",
                      "Programs\\Tavelon 6\\a.lnk",
                      "Programs\\Tavelon 6\\report.docx",
                      "Programs\\Tavelon Six\\",
                      "Programs\\Tavelon Six\\a.lnk",
                      "Startup\\",
                      "Startup\\Other.lnk"};

TEST_F(StandardShortcutSweep, DeletesOnlyTheProductsShortcutNamesInTrustedFolders) {
    MakeProfile("Common");
    MakeProfile("Current", true);
    MakeProfile("P1001");
    LoadProfile("S-1-5-21-0-0-0-1001", "P1001", "P1001");
    // Values that leave their profile's folder: another user's, or anywhere.
    MakeProfile("Elsewhere");
    MakeEntries(root.path(), {"P1002\\"});
    LoadProfile("S-1-5-21-0-0-0-1002", "P1002", "Elsewhere");
    // Loaded but not in the profile list (as .DEFAULT and the _Classes keys).
    MakeProfile("Unlisted");
    testing_support::RegSet(HKEY_USERS, std::string("S-1-5-21-0-0-0-1003\\") + kShellFolders, "Programs",
                            root / "Unlisted\\Programs");
    const Names elsewhere = TreeBelow(root / "Elsewhere");
    const Names unlisted = TreeBelow(root / "Unlisted");

    ::RemoveStandardShortcuts();

    for (const char* p : {"Common", "P1001"}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(TreeBelow(root / p), kSwept);
    }
    // The group held only the product's shortcuts: it goes with them.
    EXPECT_EQ(TreeBelow(root / "Current"),
              (Names{"Desktop\\", "Desktop\\Tavelon 6 Help.lnk", "Programs\\", "Programs\\Tavelon Six\\",
                     "Programs\\Tavelon Six\\a.lnk", "Startup\\", "Startup\\Other.lnk"}));
    EXPECT_EQ(TreeBelow(root / "Elsewhere"), elsewhere);
    EXPECT_EQ(TreeBelow(root / "Unlisted"), unlisted);
}

TEST_F(StandardShortcutSweep, NothingThroughALink) {
    // A group that is a link (a junction on Windows) to someone's folder,
    // in all users' programs folder; a profile whose programs value leads
    // through a link inside the profile's own folder.
    MakeProfile("Common");
    MakeGroup("Linked group");
    testing_support::DeleteTree(root / "Common\\Programs\\Tavelon 6");
    ASSERT_TRUE(testing_support::MakeLinuxLink(root / "Linked group", root / "Common\\Programs\\Tavelon 6"));
    MakeProfile("Linked profile");
    MakeEntries(root.path(), {"P1004\\"});
    ASSERT_TRUE(testing_support::MakeLinuxLink(root / "Linked profile", root / "P1004\\Inner"));
    LoadProfile("S-1-5-21-0-0-0-1004", "P1004", "P1004\\Inner");
    const Names group = TreeBelow(root / "Linked group");
    const Names profile = TreeBelow(root / "Linked profile");
    ASSERT_EQ(group.size(), 6u);

    ::RemoveStandardShortcuts();

    EXPECT_EQ(TreeBelow(root / "Linked group"), group);
    EXPECT_EQ(TreeBelow(root / "Linked profile"), profile);
    // The rest of all users' folders is swept as usual.
    EXPECT_FALSE(FileExists(root / "Common\\Desktop\\Tavelon 6.lnk"));
    EXPECT_FALSE(FileExists(root / "Common\\Startup\\Tavelon 6.lnk"));
}

}  // namespace
