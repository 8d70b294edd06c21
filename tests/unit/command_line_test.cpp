// The start-up routine's reading of its command line: one table of cases.
#include <gtest/gtest.h>

#include "base/command_line.h"

namespace {

struct Case {
    const char* note;
    ArgList args;             // args[0] is the program path
    bool silent;
    bool selfDelete;
    bool installer;
    bool quietClose;
};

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
        EXPECT_EQ(IsInstallerRole(c.args, c.args[0]), c.installer);
        EXPECT_EQ(QuietCloseRequested(c.args), c.quietClose);
    }
}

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

TEST(CommandLine, InstallFolderKeepsTrailingBackslash) {
    EXPECT_EQ(InstallFolderOf("C:\\Program Files\\Tavelon 6\\TavUnInst.exe"),
              "C:\\Program Files\\Tavelon 6\\");
    EXPECT_EQ(InstallFolderOf("D:\\TavUnInst.exe"), "D:\\");
    EXPECT_EQ(InstallFolderOf("TavUnInst.exe"), "");
    EXPECT_EQ(InstallFolderOf("C:TavUnInst.exe"), "C:");
    EXPECT_EQ(InstallFolderOf("C:/P/TavUnInst.exe"), "C:/P/");
    // A folder part too long for the run-time library's 256-byte folder buffer.
    const std::string longFolder = "C:\\" + std::string(254, 'a') + "\\";
    EXPECT_EQ(InstallFolderOf(longFolder + "x"), longFolder);
    EXPECT_EQ(InstallFolderOf(longFolder + std::string(300, 'b')), longFolder);
}

}  // namespace
