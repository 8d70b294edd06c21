// What setup starts after an install runs as the person whose desktop it
// is: "-runafter" has the desktop shell start Tavelon, whose parent is then
// the shell, not the (elevated) setup. Without a desktop shell (the test
// build's variant of setup.exe, in which none ever answers) nothing is
// started, and the log says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installation.h"
#include "instance_helpers.h"
#include "process_probe.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

class StartAsThePerson : public ::testing::Test {
protected:
    void SetUp() override { source = CopyRelease("C:\\src"); }
    void TearDown() override { KillProcesses("Tavlo6.exe"); }

    std::string source;
    const std::string log = "C:\\start.log";
};

TEST_F(StartAsThePerson, RunAfterStartsTheProductThroughTheDesktopShell) {
    const RunResult r = RunSetup(source, "-s -runafter -log " + log);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u);
    std::vector<DWORD> products;
    ASSERT_TRUE(WaitUntil([&] { return !(products = FindProcessesByExeName("Tavlo6.exe")).empty(); }))
        << ReadFileText(log);
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(ParentExeName(products[0]), "explorer.exe");
    EXPECT_NE(ReadFileText(log).find("started " + DefaultInstallDir() + "\\Tavlo6.exe through the desktop shell"),
              std::string::npos)
        << ReadFileText(log);
}

TEST_F(StartAsThePerson, WithoutADesktopShellTheProductIsNotStarted) {
    ASSERT_TRUE(CopyFileA((VariantsDir() + "\\noshell\\setup.exe").c_str(), (source + "\\setup.exe").c_str(), FALSE));
    const RunResult r = RunSetup(source, "-s -runafter -log " + log);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(FileExists(DefaultInstallDir() + "\\Tavlo6.exe"));
    // The shell would have started it before setup ended.
    EXPECT_TRUE(FindProcessesByExeName("Tavlo6.exe").empty());
    EXPECT_NE(ReadFileText(log).find("Tavelon NOT started: no desktop shell answers, and nothing is started "
                                     "with this program's rights; it can be started from its shortcut"),
              std::string::npos)
        << ReadFileText(log);
}

// A shell that never returns from the look-up: setup waits for it a
// limited time (10 s), then ends as it would have, without the product.
TEST_F(StartAsThePerson, AShellThatDoesNotAnswerCannotHoldSetup) {
    ASSERT_TRUE(CopyFileA((VariantsDir() + "\\hungshell\\setup.exe").c_str(), (source + "\\setup.exe").c_str(), FALSE));
    const RunResult r = RunSetup(source, "-s -runafter -log " + log);
    ASSERT_TRUE(r.finished) << "setup hung with the shell";
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(FindProcessesByExeName("Tavlo6.exe").empty());
    EXPECT_NE(ReadFileText(log).find("Tavelon NOT started: no desktop shell answers"), std::string::npos)
        << ReadFileText(log);
}

}  // namespace
