// Whether a path stays inside a folder, decided on the resolved path: the
// one check between a name from a manifest or a log and a file operation.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/path_containment.h"
#include "sandbox.h"

using testing_support::TempFolder;

namespace {

// Pins down how path text is resolved and when the result counts as lying inside a folder. The
// tests build on each other: FullPath and IsFullPath cover resolving and the accepted path forms,
// the containment tests compare resolved paths, and the join and pattern tests cover names and
// masks placed under this folder. The last test runs ResolvedFolder against the free functions,
// whose results the earlier tables fix. Apart from the temporary current folder in the first test,
// these are checks on text, and the folder named here need not exist.
const char kFolder[] = "C:\\Program Files\\Tavelon 6";

TEST(FullPath, ResolvesWhatTheFileCallsWouldResolve) {
    TempFolder current;
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    // Relative cases resolve against the current folder, so it is set to a known one first. The
    // "\\top" case also expects that folder to be on drive C:.
    ASSERT_TRUE(SetCurrentDirectoryA(current.path().c_str()));
    // The length cases sit on either side of MAX_PATH: "C:\\a\\" is 5 characters, so 254 more make
    // 259 and leave room for the terminating null in 260, while 255 more don't. A path that
    // doesn't fit comes back empty instead of cut short.
    struct Case {
        std::string path;
        std::string full;
    } const cases[] = {
        {"C:\\a\\b\\..\\..\\x.txt", "C:\\x.txt"},
        {"C:/a//b/./c", "C:\\a\\b\\c"},
        {"C:\\a\\b\\", "C:\\a\\b\\"},         // a trailing backslash stays
        {"x.txt", current / "x.txt"},       // from the current folder
        {".\\sub\\..\\y", current / "y"},
        {"\\top", "C:\\top"},               // from the current drive's root
        {"C:\\a\\" + std::string(254, 'n'), "C:\\a\\" + std::string(254, 'n')},  // 259 characters fit
        {"C:\\a\\" + std::string(255, 'n'), ""},  // 260 characters: past a path buffer
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::FullPath(c.path), c.full);
    }
    // The current folder belongs to the whole process, so later tests would inherit the change.
    // Windows also can't delete a folder while it is a process's current one.
    SetCurrentDirectoryA(before);
}

// A full path doesn't depend on any current folder. "C:" and "C:x\\" depend on the current folder
// of that drive, and "\\x\\" on the current drive. The "\\\\?\\" and "\\\\.\\" prefixes begin with
// two backslashes like a UNC path, but must still be told apart from one and refused.
TEST(IsFullPath, DriveAndSeparatorOrUnc) {
    struct Case {
        const char* path;
        bool full;
    } const cases[] = {
        {"C:\\Program Files\\Tavelon 6\\", true}, {"c:/x", true},   {"C:\\", true},
        {"\\\\server\\share\\", true},            {"C:", false},    {"C:x\\", false},
        {"\\x\\", false},                         {"x\\", false},   {"", false},
        {"\\\\?\\C:\\x\\", false},                {"\\\\.\\C:\\x\\", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::IsFullPath(c.path), c.full) << c.path;
}

// Two questions are asked of each path, and they differ only for the folder itself: "a\\.." under
// it resolves back to the folder, so it is not inside but does count for IsFolderOrInside.
// Comparing the text before resolving would wrongly accept "a\\..\\..\\x", which begins with the
// folder's name and ends up in C:\Program Files.
TEST(IsInsideFolder, ResolvedWholeComponentsAnyCase) {
    struct Case {
        const char* path;
        bool inside;       // strictly below the folder
        bool folderOrIn;   // the folder itself counts
    } const cases[] = {
        {"C:\\Program Files\\Tavelon 6\\readme.txt", true, true},
        {"C:\\Program Files\\Tavelon 6\\Samples\\a.tvs", true, true},
        {"c:\\PROGRAM FILES\\tavelon 6\\readme.txt", true, true},
        {"C:/Program Files/Tavelon 6/readme.txt", true, true},
        {"C:\\Program Files\\Tavelon 6\\\\readme.txt", true, true},
        {"C:\\Program Files\\Tavelon 6\\a\\..\\b.txt", true, true},
        {"C:\\Program Files\\Tavelon 6\\*.txt", true, true},
        {"C:\\Program Files\\Tavelon 6", false, true},
        {"C:\\Program Files\\Tavelon 6\\", false, true},
        {"C:\\Program Files\\Tavelon 6\\.", false, true},
        {"C:\\Program Files\\Tavelon 6\\a\\..", false, true},
        {"C:\\Program Files\\Tavelon 6\\..\\evil.txt", false, false},
        {"C:\\Program Files\\Tavelon 6\\a\\..\\..\\x", false, false},
        {"C:\\Program Files\\Tavelon 6\\.\\..\\x", false, false},
        {"C:\\Program Files\\Tavelon 6/../x", false, false},
        {"C:\\Program Files\\Tavelon 6x\\readme.txt", false, false},   // a sibling, not inside
        {"C:\\Program Files\\Tavelon", false, false},
        {"C:\\Program Files", false, false},
        {"D:\\Program Files\\Tavelon 6\\readme.txt", false, false},
        {"\\\\?\\C:\\Program Files\\Tavelon 6\\..\\x", false, false},   // used unresolved
        {"\\\\.\\C:\\Program Files\\Tavelon 6\\x", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::IsInsideFolder(c.path, kFolder), c.inside);
        EXPECT_EQ(platform::IsFolderOrInside(c.path, kFolder), c.folderOrIn);
    }
    // The folder's own spelling is resolved too; a drive root holds everything on it.
    EXPECT_TRUE(platform::IsInsideFolder("C:\\Program Files\\Tavelon 6\\x", "C:/Program Files//Tavelon 6/"));
    // A resolved root already ends in a backslash, unlike other folders, so the check can't simply
    // demand one more separator after it.
    EXPECT_TRUE(platform::IsInsideFolder("C:\\x", "C:\\"));
    EXPECT_FALSE(platform::IsInsideFolder("C:\\", "C:\\"));
    // An empty folder is a prefix of any text, so it has to be refused explicitly or it would
    // contain everything.
    EXPECT_FALSE(platform::IsInsideFolder("C:\\x", ""));
    EXPECT_TRUE(platform::IsInsideFolder("\\\\server\\share\\x", "\\\\server\\share"));
    // "share2" begins with the text "share"; only a comparison that ends at a separator keeps the
    // two shares apart.
    EXPECT_FALSE(platform::IsInsideFolder("\\\\server\\share2\\x", "\\\\server\\share"));
}

// The result is the resolved path, so the caller opens the same path that was checked. An empty
// string means refusal, and the folder itself is refused too, because a name must lead to
// something below it. "..\\Tavelon 6x\\x" climbs out and enters a sibling whose name starts with
// the folder's own.
TEST(PathInsideFolder, JoinsResolvesAndRefusesWhatClimbsOut) {
    struct Case {
        const char* name;
        const char* path;  // "" when refused
    } const cases[] = {
        {"readme.txt", "C:\\Program Files\\Tavelon 6\\readme.txt"},
        {"Samples\\a.tvs", "C:\\Program Files\\Tavelon 6\\Samples\\a.tvs"},
        {"Samples/a.tvs", "C:\\Program Files\\Tavelon 6\\Samples\\a.tvs"},
        {".\\readme.txt", "C:\\Program Files\\Tavelon 6\\readme.txt"},
        {"a\\..\\b.txt", "C:\\Program Files\\Tavelon 6\\b.txt"},
        {"\\readme.txt", "C:\\Program Files\\Tavelon 6\\readme.txt"},  // a doubled separator
        {"..\\..\\evil.txt", ""},
        {"a\\..\\..\\x", ""},
        {"./../x", ""},
        {"..//x", ""},
        {"..\\Tavelon 6x\\x", ""},
        {"", ""},    // the folder itself
        {".", ""},
        {"..", ""},
        {"NUL", ""},  // a device, not a file in the folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::PathInsideFolder(kFolder, c.name), c.path);
    }
}

// The text after the last separator is the mask and must stay as written, while the part before it
// is resolved and may be the folder itself, as with "a\\..\\*.txt". A pattern whose last part is
// empty, "." or ".." is refused because it leaves no mask to search with.
TEST(SplitPatternInsideFolder, FolderPartResolvedMaskAsWritten) {
    struct Case {
        const char* pattern;
        bool ok;
        const char* folder;
        const char* mask;
    } const cases[] = {
        {"*.txt", true, "C:\\Program Files\\Tavelon 6", "*.txt"},
        {"*.", true, "C:\\Program Files\\Tavelon 6", "*."},  // not resolved to "*"
        {"Samples\\*.tvs", true, "C:\\Program Files\\Tavelon 6\\Samples", "*.tvs"},
        {"Samples/*.tvs", true, "C:\\Program Files\\Tavelon 6\\Samples", "*.tvs"},
        {".\\Samples\\\\*.tvs", true, "C:\\Program Files\\Tavelon 6\\Samples", "*.tvs"},
        {"a\\..\\*.txt", true, "C:\\Program Files\\Tavelon 6", "*.txt"},
        {"..\\*.*", false, "", ""},
        {"..\\..\\*.txt", false, "", ""},
        {"a\\..\\..\\*.txt", false, "", ""},
        {"..\\Tavelon 6x\\*.txt", false, "", ""},
        {"Samples\\", false, "", ""},
        {"Samples\\..", false, "", ""},
        {".", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::string folder = "unchanged";
        std::string mask = "unchanged";
        EXPECT_EQ(platform::SplitPatternInsideFolder(kFolder, c.pattern, &folder, &mask), c.ok);
        // The outputs are compared only on success; what a refusal leaves in them is not part of
        // the contract tested here.
        if (c.ok) {
            EXPECT_EQ(folder, c.folder);
            EXPECT_EQ(mask, c.mask);
        }
    }
    // A search path past the 259 characters of a path buffer is refused.
    std::string folder, mask;
    // The folder has 26 characters, so with a separator and 240 question marks the search path
    // reaches 267.
    EXPECT_FALSE(platform::SplitPatternInsideFolder(kFolder, std::string(240, '?'), &folder, &mask));
}

// The shortcut for plain names gives what the full way gives, for every
// kind of folder and name, the odd ones included.
TEST(ResolvedFolder, AgreesWithTheFullWay) {
    // This folder is 3 + 120 + 1 + 120 = 244 characters long. With a separator, "readme.txt" makes
    // 255 and fits, but twenty letters make 265 and don't, so the length limit is crossed by the
    // name alone.
    const std::string longFolder = "C:\\" + std::string(120, 'f') + "\\" + std::string(120, 'g');
    const std::string folders[] = {kFolder, "C:\\", "C:\\Program Files\\Tavelon 6\\", "C:/a//b/./c",
                                   "C:\\dir.", "C:\\dir \\x..", "C:\\Ünïcode 下载", "relative\\sub", "",
                                   "\\\\?\\C:\\x", "C:\\a\\..\\..", longFolder};
    // Beside plain names stand those Windows treats specially: trailing dots and spaces, devices
    // with and without an extension, wildcards and separators. "console" and "com10" only resemble
    // device names. A shortcut that misjudges one of these would differ from full resolution.
    const std::string names[] = {"readme.txt", "a", "Tavlo6.exe", "data0001.bin", "a b.c d", "~TavStage",
                                 "PROGRA~1", "a.", "a ", " a", ".", "..", "...", "nul", "NUL.txt", "Con ",
                                 "com1", "COM9.log", "lpt0", "conin$", "CLOCK$", "console", "nullable.txt",
                                 "com10", "a:b", "a\\b", "a/b", "*.txt", "*.", "data?.bin", "na*", "x\"",
                                 "é.txt", std::string(20, 'n'), std::string(140, 'm'), std::string(300, 'z')};
    for (const std::string& folder : folders) {
        // Built once and asked about every name, so an answer must not depend on the names tried
        // before it.
        const platform::ResolvedFolder resolved(folder);
        for (const std::string& name : names) {
            SCOPED_TRACE("folder \"" + folder + "\", name \"" + name + "\"");
            EXPECT_EQ(resolved.PathInside(name), platform::PathInsideFolder(folder, name));
            std::string searchFolder = "unchanged", mask = "unchanged";
            std::string fullFolder = "unchanged", fullMask = "unchanged";
            const bool split = resolved.SplitPattern(name, &searchFolder, &mask);
            EXPECT_EQ(split, platform::SplitPatternInsideFolder(folder, name, &fullFolder, &fullMask));
            if (split) {
                EXPECT_EQ(searchFolder, fullFolder);
                EXPECT_EQ(mask, fullMask);
            }
        }
    }
}

}  // namespace
