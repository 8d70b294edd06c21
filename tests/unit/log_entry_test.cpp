// The entries of install logs: prefixes, rename arguments and the name that
// removal acts on.
#include <gtest/gtest.h>

#include "log/install_log.h"

namespace {

TEST(LogEntry, PrefixCountsOnlyAtTheFirstCharacterInExactCase) {
    // A null argument and an empty one differ: "File Copy: " is an entry with nothing after its
    // prefix, while "File Copy:Tavlo6.exe" is no such entry at all.
    struct Case {
        const char* line;
        const char* prefix;
        const char* argument;  // null: not an entry of that kind
    } const cases[] = {
        {"File Copy: Tavlo6.exe", logentry::kFileCopy, "Tavlo6.exe"},
        {"file copy: Tavlo6.exe", logentry::kFileCopy, nullptr},
        {" File Copy: Tavlo6.exe", logentry::kFileCopy, nullptr},
        {"File Copy:Tavlo6.exe", logentry::kFileCopy, nullptr},  // the space belongs to the prefix
        {"File Copy: ", logentry::kFileCopy, ""},
        {"File Copy:  two spaces", logentry::kFileCopy, " two spaces"},
        {"File Copy x64: lib64.dll", logentry::kFileCopy, nullptr},
        {"File Copy x64: lib64.dll", logentry::kFileCopyX64, "lib64.dll"},
        {"File Copy ind: msvcr71.dll", logentry::kFileCopyInd, "msvcr71.dll"},
        {"File Overwrite: a.dat", logentry::kFileOverwrite, "a.dat"},
        {"File Del: *.tmp", logentry::kFileDel, "*.tmp"},
        {"Make Dir: Samples", logentry::kMakeDir, "Samples"},
        {"Make Dir: Samples", logentry::kMadeDir, nullptr},
        {"Made Dir: C:\\P\\Tavelon 6", logentry::kMadeDir, "C:\\P\\Tavelon 6"},
        {"Shell Link: C:\\D\\Tavelon 6.lnk", logentry::kShellLink, "C:\\D\\Tavelon 6.lnk"},
        {"Note: Shell Link: C:\\x.lnk", logentry::kShellLink, nullptr},
    };
    for (const Case& c : cases) {
        // The prefix is part of the trace because some lines stand in the table twice, with
        // different prefixes.
        SCOPED_TRACE(std::string(c.line) + " / " + c.prefix);
        const char* argument = EntryArgument(c.line, c.prefix);
        if (c.argument == nullptr) {
            EXPECT_EQ(argument, nullptr);
        } else {
            // Ends the whole test on null, so the rows after it aren't run.
            ASSERT_NE(argument, nullptr);
            EXPECT_STREQ(argument, c.argument);
        }
    }
}

// The first ">" divides, and later ones belong to the target: "a>b>c" gives "a" and "b>c". Either
// side may be empty and it still counts as a rename.
TEST(LogEntry, SplitRenameAtTheFirstGreaterThan) {
    struct Case {
        const char* argument;
        bool rename;
        const char* source;
        const char* target;
    } const cases[] = {
        {"agreement.txt > License.txt", true, "agreement.txt", "License.txt"},
        {"readme.txt>Read Me.txt", true, "readme.txt", "Read Me.txt"},
        // Only the white space next to ">" goes.
        {" a.txt \t>\t b.txt ", true, " a.txt", "b.txt "},
        {"a>b>c", true, "a", "b>c"},
        {">b.txt", true, "", "b.txt"},
        {"a.txt >", true, "a.txt", ""},
        {"Samples\\*.tvs", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // Filled beforehand so that an empty side has to be written: for ">b.txt" the source must
        // change from "unchanged" to "".
        std::string source = "unchanged", target = "unchanged";
        EXPECT_EQ(SplitRename(c.argument, &source, &target), c.rename);
        // Where there is no rename, the empty strings in the table are only fillers; what the call
        // leaves in source and target isn't checked.
        if (c.rename) {
            EXPECT_EQ(source, c.source);
            EXPECT_EQ(target, c.target);
        }
    }
}

// Takes the side before ">", where RemovalName takes the one after it. White space at the end goes
// even without a rename, but at the start it stays: " lib.dll " gives " lib.dll".
TEST(LogEntry, LibraryNameEndsBeforeTheRenameAndItsWhiteSpace) {
    struct Case {
        const char* argument;
        const char* name;
    } const cases[] = {
        {"msvcr71.dll", "msvcr71.dll"},
        {"msvcr71.dll \t> msvcr71.dll", "msvcr71.dll"},
        {"lib.dll>other.dll", "lib.dll"},
        {" lib.dll ", " lib.dll"},
        {"> lib.dll", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(LibraryName(c.argument), c.name);
    }
}

// The remark has to be cut before the rename is looked for. "a.txt | b > c.txt" then leaves
// "a.txt", whereas splitting at ">" first would name c.txt, a file mentioned only in the remark.
// In "a.txt > b.txt | note > c.txt" the cut leaves "a.txt > b.txt", and so b.txt.
TEST(LogEntry, RemovalNameDropsRemarkAndTakesRenameTarget) {
    // An empty name stands for no entry here, unlike the null that EntryArgument returns.
    struct Case {
        const char* line;
        const char* prefix;
        const char* name;  // empty: not an entry of that kind
    } const cases[] = {
        {"File Copy: Tavlo6.exe", logentry::kFileCopy, "Tavlo6.exe"},
        {"File Copy: readme.txt | shown by the shortcut", logentry::kFileCopy, "readme.txt"},
        {"File Copy: agreement.txt > License.txt", logentry::kFileCopy, "License.txt"},
        {"File Copy: a.txt >   b.txt", logentry::kFileCopy, "b.txt"},
        {"File Copy: a.txt > b.txt | note > c.txt", logentry::kFileCopy, "b.txt"},
        {"File Copy: a.txt | b > c.txt", logentry::kFileCopy, "a.txt"},
        // Only space, bar, space starts a remark.
        {"File Copy: x|y.txt", logentry::kFileCopy, "x|y.txt"},
        {"File Copy: x |y.txt", logentry::kFileCopy, "x |y.txt"},
        {"File Del: old.txt > gone.txt", logentry::kFileDel, "gone.txt"},
        {"File Copy x64: lib64.dll", logentry::kFileCopyX64, "lib64.dll"},
        {"File Copy x64: lib64.dll", logentry::kFileCopy, ""},
        {"file copy: a.txt", logentry::kFileCopy, ""},
        // A remark that swallows the prefix's own space leaves no entry.
        {"File Copy: | a.txt", logentry::kFileCopy, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Takes the whole log line with its prefix, not the argument alone as SplitRename and
        // LibraryName do.
        EXPECT_EQ(RemovalName(c.line, c.prefix), c.name);
    }
}

}  // namespace
