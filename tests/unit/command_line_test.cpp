// The start-up routine's reading of its command line: one table of cases.
#include <gtest/gtest.h>

#include "base/command_line.h"

namespace {

// One command line and what the four readers must each make of it. Every row states all four
// results, so a switch meant for one reader is also checked to leave the others alone.
struct Case {
    const char* note;
    ArgList args;             // args[0] is the program path
    // Set by -s in either case, also directly after the program path. The form /s doesn't count
    // here.
    bool silent;
    // Needs -delself in exactly this case at position 1 and a path after it.
    bool selfDelete;
    // Set by "setup.exe" in the program path, in any case and even within a folder name, or by
    // -install at position 1.
    bool installer;
    // Takes both -s and /s, but not at position 1: "setup.exe -s" is silent without a quiet close,
    // while "a.exe -install -s", with the switch at position 2, is both.
    bool quietClose;
};

// The rows come in pairs that differ in one detail, such as the position of -install or the case
// of -delself. A change to one reader's rule should show up in the row for that detail.
const Case kCases[] = {
    {"setup.exe by name", {"C:\\src\\setup.exe"}, false, false, true, false},
    {"mixed case name", {"C:\\src\\MySetUp.EXE"}, false, false, true, false},
    {"uninstaller name", {"C:\\T\\TavUnInst.exe"}, false, false, false, false},
    {"-install at 1", {"C:\\T\\TavUnInst.exe", "-INSTALL"}, false, false, true, false},
    {"-install at 2 does not count", {"C:\\T\\TavUnInst.exe", "x", "-install"}, false, false, false, false},
    {"folder named setup.exe", {"C:\\setup.exe.d\\TavUnInst.exe"}, false, false, true, false},
    {"-s alone: silent, not quiet close", {"C:\\src\\setup.exe", "-s"}, true, false, true, false},
    {"-S in upper case", {"C:\\src\\setup.exe", "-S"}, true, false, true, false},
    {"/s at 1: neither", {"C:\\src\\setup.exe", "/s"}, false, false, true, false},
    {"-install -s: both", {"C:\\T\\a.exe", "-install", "-s"}, true, false, true, true},
    {"-install /s: quiet close only", {"C:\\T\\a.exe", "-install", "/S"}, false, false, true, true},
    {"-delself with path", {"C:\\Temp\\uni1.tmp", "-delself", "C:\\P\\TavUnInst.exe"}, false, true, false, false},
    {"-delself -s", {"C:\\Temp\\uni1.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-s"}, true, true, false, true},
    {"-DELSELF is exact", {"C:\\Temp\\uni1.tmp", "-DELSELF", "C:\\P\\TavUnInst.exe"}, false, false, false, false},
    {"-delself alone", {"C:\\Temp\\uni1.tmp", "-delself"}, false, false, false, false},
};

TEST(CommandLine, SwitchTable) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(ScanSilent(c.args), c.silent);
        EXPECT_EQ(IsSelfDeleteMode(c.args), c.selfDelete);
        // The program path is passed on its own as well, since the role depends on the name and on
        // the switches.
        EXPECT_EQ(IsInstallerRole(c.args, c.args[0]), c.installer);
        EXPECT_EQ(QuietCloseRequested(c.args), c.quietClose);
    }
}

// "-log FILE" anywhere: the file name is taken whole and never read as a
// switch, and the other switches keep their places as if the pair weren't there.
TEST(CommandLine, LogSwitchIsInvisibleToTheOtherSwitches) {
    // The booleans are the results expected after the log pair has been taken out, not those for
    // the arguments as listed. In the row with a leading log, -install moves from position 3 to 1
    // and -s from 4 to 2, which is why both the installer role and the quiet close are expected.
    const struct {
        const char* note;
        ArgList args;
        // Empty when no file is named, which covers a missing -log as well as one at the very end.
        const char* logFile;
        bool silent;
        bool selfDelete;
        bool installer;
        bool quietClose;
    } cases[] = {
        {"no log", {"C:\\src\\setup.exe", "-s"}, "", true, false, true, false},
        {"log after -s", {"C:\\src\\setup.exe", "-s", "-log", "C:\\l.txt"}, "C:\\l.txt", true, false, true, false},
        {"log named -s is no silent switch", {"C:\\src\\setup.exe", "-log", "-s"}, "-s", false, false, true, false},
        {"-LOG in upper case", {"C:\\src\\setup.exe", "-LOG", "x.log", "-s"}, "x.log", true, false, true, false},
        {"-install after a leading log", {"C:\\T\\a.exe", "-log", "x.log", "-install", "-s"}, "x.log", true, false, true, true},
        {"log between -install and -s", {"C:\\T\\a.exe", "-install", "-log", "x.log", "-s"}, "x.log", true, false, true, true},
        {"log named /s is no quiet close", {"C:\\T\\a.exe", "-install", "-log", "/s"}, "/s", false, false, true, false},
        {"copy with log after its path", {"C:\\Temp\\uni1.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-s", "-log", "C:\\a b\\l.txt"}, "C:\\a b\\l.txt", true, true, false, true},
        {"-log at the end names nothing", {"C:\\src\\setup.exe", "-s", "-log"}, "", true, false, true, false},
        {"the first log counts", {"C:\\src\\setup.exe", "-log", "a", "-log", "b"}, "a", false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        // Read from the full list, because the file name is gone once the pair has been removed.
        EXPECT_EQ(LogFileArgument(c.args), c.logFile);
        // The order matters for the readers below: they go by position and know nothing of -log.
        // Given the full list, they would take a log file named "-s" for the silent switch.
        const ArgList rest = WithoutLogSwitch(c.args);
        EXPECT_EQ(ScanSilent(rest), c.silent);
        EXPECT_EQ(IsSelfDeleteMode(rest), c.selfDelete);
        EXPECT_EQ(IsInstallerRole(rest, rest[0]), c.installer);
        EXPECT_EQ(QuietCloseRequested(rest), c.quietClose);
    }
}

// -wait is a plain flag, matched in any case, while -waiter takes a process id as its value.
TEST(CommandLine, WaitSwitches) {
    EXPECT_TRUE(WaitRequested({"C:\\P\\TavUnInst.exe", "-s", "-WAIT"}));
    EXPECT_FALSE(WaitRequested({"C:\\P\\TavUnInst.exe", "-s"}));
    EXPECT_FALSE(WaitRequested({"C:\\P\\-wait"}));  // the program path is no switch
    const struct {
        ArgList args;
        // 0 stands for no usable id, which is unambiguous because no ordinary process has the id
        // 0. The whole value must be a number, so "12x" isn't read as 12, and 99999999999 is
        // refused because it exceeds 4294967295, the largest 32-bit value.
        unsigned long pid;
    } cases[] = {
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-waiter", "1234"}, 1234},
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-waiter"}, 0},
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-waiter", "12x"}, 0},
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-waiter", "99999999999"}, 0},
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-waiter", ""}, 0},
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe"}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(WaiterProcessId(c.args), c.pid);
}

// The two numbers are found by their place right after the process id, and they count only
// together. With "-s" in the first place the reader doesn't search on for 108; it reports that
// there are none.
TEST(CommandLine, WaiterEventsFollowTheProcessId) {
    const struct {
        ArgList args;
        bool found;
        unsigned long done;
        unsigned long failed;
    } cases[] = {
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-waiter", "1234", "104", "108", "-s"}, true, 104, 108},
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-waiter", "1234", "104"}, false, 0, 0},
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-waiter", "1234"}, false, 0, 0},
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-waiter", "1234", "-s", "108"}, false, 0, 0},
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-waiter", "1234", "104", "99999999999"}, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Both are compared only when the pair was found, so the test leaves open what a failed
        // call does to them.
        unsigned long done = 0;
        unsigned long failed = 0;
        EXPECT_EQ(WaiterEvents(c.args, &done, &failed), c.found);
        if (c.found) {
            EXPECT_EQ(done, c.done);
            EXPECT_EQ(failed, c.failed);
        }
    }
}

// The restart event comes third, and only with the other two.
TEST(CommandLine, WaiterRestartEventFollowsTheOtherTwo) {
    // The result is 0 without a restart event. In the last row 112 is a good number in the right
    // place, yet it doesn't count because the "x" before it spoils the pair. A switch in third
    // place, such as -quiet, isn't taken for a number either.
    const struct {
        ArgList args;
        unsigned long restart;
    } cases[] = {
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-waiter", "1234", "104", "108", "112", "-s"}, 112},
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-waiter", "1234", "104", "108"}, 0},
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-waiter", "1234", "104", "108", "-quiet"}, 0},
        {{"u.tmp", "-delself", "C:\\P\\TavUnInst.exe", "-waiter", "1234", "104", "x", "112"}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(WaiterRestartEvent(c.args), c.restart) << c.args.back();
}

// "-quiet" anywhere from position 1, any case; it is a switch of its own.
TEST(CommandLine, QuietAnywhereFromPositionOne) {
    // This local type hides the Case at the top of the file, so the loop below uses the two fields
    // declared here.
    struct Case {
        ArgList args;
        bool quiet;
    } const cases[] = {
        {{"setup.exe", "-quiet"}, true},
        {{"setup.exe", "-install", "-QUIET"}, true},
        {{"TavUnInst.exe", "-Quiet", "-wait"}, true},
        {{"-quiet"}, false},  // the program path doesn't count
        {{"setup.exe", "/quiet"}, false},
        {{"setup.exe", "-q"}, false},
        {{"setup.exe", "-s"}, false},
    };
    for (const Case& c : cases) {
        // These rows have no note, so the last argument identifies the failing one.
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(ScanQuiet(c.args), c.quiet);
    }
}

// Follows the same rules as -quiet. The argument must match as a whole, so "-passive2" doesn't
// count, and other switches may stand before or after it.
TEST(CommandLine, PassiveAnywhereFromPositionOne) {
    struct Case {
        ArgList args;
        bool passive;
    } const cases[] = {
        {{"setup.exe", "-passive"}, true},
        {{"setup.exe", "-install", "-PASSIVE"}, true},
        {{"setup.exe", "-s", "-Passive", "-nodeskico"}, true},
        {{"-passive"}, false},  // the program path doesn't count
        {{"setup.exe", "/passive"}, false},
        {{"setup.exe", "-passive2"}, false},
        {{"setup.exe", "-s"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(ScanPassive(c.args), c.passive);
    }
}

// The folder is everything up to and including the last backslash, slash or drive colon,
// unchanged, so a file name can be appended directly.
TEST(CommandLine, InstallFolderKeepsTrailingBackslash) {
    EXPECT_EQ(InstallFolderOf("C:\\Program Files\\Tavelon 6\\TavUnInst.exe"),
              "C:\\Program Files\\Tavelon 6\\");
    EXPECT_EQ(InstallFolderOf("D:\\TavUnInst.exe"), "D:\\");
    // A bare file name gives an empty folder, not the current one.
    EXPECT_EQ(InstallFolderOf("TavUnInst.exe"), "");
    // No backslash is added after the colon: "C:" means the current folder of that drive, "C:\"
    // its root.
    EXPECT_EQ(InstallFolderOf("C:TavUnInst.exe"), "C:");
    EXPECT_EQ(InstallFolderOf("C:/P/TavUnInst.exe"), "C:/P/");
    // A folder part too long for the run-time library's 256-byte folder buffer.
    const std::string longFolder = "C:\\" + std::string(254, 'a') + "\\";
    // The folder part has 258 characters: 3 for the drive and root, 254 letters and the closing
    // backslash. It must come back whole, neither cut short nor empty.
    EXPECT_EQ(InstallFolderOf(longFolder + "x"), longFolder);
    // Here the file name is over 256 characters as well, which must not affect the folder.
    EXPECT_EQ(InstallFolderOf(longFolder + std::string(300, 'b')), longFolder);
}

// The program path follows simpler rules than the arguments after it: a backslash before its
// closing quote is an ordinary character, whereas in a later argument the same two characters give
// a literal quote. That is why "C:\a b\" ends properly as a program path, but a quoted folder
// passed as an argument needs its last backslash doubled.
TEST(CommandLine, SplitAsTheRunTimeLibrarySplitsIt) {
    struct Split {
        const char* note;
        const char* line;
        ArgList args;
    } const cases[] = {
        {"program alone", "C:\\src\\setup.exe", {"C:\\src\\setup.exe"}},
        {"quoted program with spaces", "\"C:\\Загрузки 下载 🎉\\setup.exe\" -s",
         {"C:\\Загрузки 下载 🎉\\setup.exe", "-s"}},
        {"backslashes in the program path stay", "\"C:\\a b\\\" -s", {"C:\\a b\\", "-s"}},
        {"spaces and tabs part arguments", "setup.exe  -s\t-allusers ", {"setup.exe", "-s", "-allusers"}},
        {"a quoted argument keeps its spaces", "setup.exe -instdir \"C:\\Программы Ω\"",
         {"setup.exe", "-instdir", "C:\\Программы Ω"}},
        {"a quoted part may end mid-argument", "setup.exe -log \"C:\\Deploy Logs\"\\x.txt",
         {"setup.exe", "-log", "C:\\Deploy Logs\\x.txt"}},
        {"2n backslashes before a quote give n", "a.exe \"C:\\Deploy Logs\\\\\" -waiter 5",
         {"a.exe", "C:\\Deploy Logs\\", "-waiter", "5"}},
        {"2n+1 backslashes before a quote give a quote", "a.exe a\\\"b", {"a.exe", "a\"b"}},
        {"backslashes elsewhere stay", "a.exe C:\\\\x\\", {"a.exe", "C:\\\\x\\"}},
        {"\"\" inside quotes gives a quote", "a.exe \"a\"\"b\"", {"a.exe", "a\"b"}},
        {"an empty quoted argument counts", "a.exe \"\" -s", {"a.exe", "", "-s"}},
        {"an unclosed quote runs to the end", "a.exe \"C:\\x y", {"a.exe", "C:\\x y"}},
        {"empty line", "", {""}},
    };
    for (const Split& c : cases) {
        SCOPED_TRACE(c.note);
        // The whole list is compared, so a trailing space must not add an argument and a quoted
        // empty one must not vanish. An empty line still gives one empty argument, so args[0]
        // exists for readers that use it.
        EXPECT_EQ(SplitCommandLine(c.line), c.args);
    }
}

}  // namespace
