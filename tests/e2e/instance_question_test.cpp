// The real setup program and uninstaller with the product running: the
// installer's question about running instances, what the arguments change
// about it, and the closing that follows. The running products are copies of
// the release's Tavlo6.exe that record close requests and stay open, so that
// their end proves that setup ended them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "expected.h"
#include "instance_helpers.h"
#include "installation.h"
#include "platform/handles.h"
#include "process_runner.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

const char kThreeInstances[] =
    "3 instances of Tavelon are currently opened. ff you click \"Yes\" button, SETUP will try to close "
    "them without saving any editing work you may have done. \n\nContinue installation?";
const char kSameVersion[] =
    "Tavelon ver. 6.00.01.00 is already installed on this machine.\n\nWould you like to run this "
    "setup again to select different options or repair the files?";

struct Product {
    std::unique_ptr<ChildProcess> process;
    std::string record;
};

std::vector<std::string> Texts(const std::vector<SeenDialog>& dialogs) {
    std::vector<std::string> texts;
    for (const SeenDialog& d : dialogs) {
        EXPECT_EQ(d.caption, expected::kCaption) << d.text;
        texts.push_back(d.text);
    }
    return texts;
}

bool FolderGone(void* folder) { return !FolderExists(*static_cast<const std::string*>(folder)); }

class InstanceQuestion : public ::testing::Test {
protected:
    void SetUp() override {
        source = CopyRelease("C:\\src");
        ASSERT_TRUE(CreateDirectoryA(running.c_str(), nullptr));
        ASSERT_TRUE(CopyFileA((source + "\\Tavlo6.exe").c_str(), (running + "\\Tavlo6.exe").c_str(), FALSE));
    }

    // The product started from exe (by default a copy outside any
    // installation), listed and showing its window.
    Product StartProduct(std::string exe = "") {
        if (exe.empty()) exe = running + "\\Tavlo6.exe";
        Product p;
        p.record = records / ("product" + std::to_string(++m_started) + ".txt");
        p.process = std::make_unique<ChildProcess>(
            exe, "", EnvList{{"TAVLO6_RECORD", p.record}, {"TAVLO6_KEEP_OPEN", "1"}});
        EXPECT_TRUE(p.process->started()) << exe;
        const DWORD pid = p.process->pid();
        EXPECT_TRUE(WaitUntil([&] { return FileHasLine(p.record, RecordLine("started", pid)); }))
            << exe << " didn't come up";
        return p;
    }

    // Ended by setup: the product itself stays open on any close request,
    // and the test would end it with 99. Setup gives the product 10 ms to
    // read its close request before ending it, so whether "close 1001" gets
    // recorded here depends on how soon the product is scheduled; the
    // request itself is checked by the closing pass's own tests, which wait
    // for it.
    static void ExpectClosedBySetup(const Product& p) {
        ASSERT_TRUE(p.process->WaitForEnd()) << p.process->pid() << " still runs";
        EXPECT_EQ(p.process->ExitCode(), 0u);
    }

    // Still running, and never asked by setup: once an ordinary close request
    // sent now is recorded, any earlier one would have been recorded before.
    static void ExpectLeftAlone(const Product& p) {
        ASSERT_EQ(p.process->ExitCode(), static_cast<DWORD>(STILL_ACTIVE));
        PostMessageA(COXInstanceManager::FindInstanceWindow(p.process->pid()), WM_CLOSE, 0, 0);
        ASSERT_TRUE(WaitUntil([&] { return FileHasLine(p.record, "close 0"); }));
        EXPECT_FALSE(FileHasLine(p.record, "close 1001"));
        EXPECT_EQ(p.process->ExitCode(), static_cast<DWORD>(STILL_ACTIVE));
    }

    // The shared list goes with the last process that holds it; a product
    // ended earlier must not stay listed into the next run.
    static bool ListGone() {
        return WaitUntil([] { return !MappingExists(kProductList); });
    }

    std::string source;
    const std::string running = "C:\\running";
    TempFolder records;

private:
    int m_started = 0;
};

// Over an installation of the same version, so that a run that isn't silent
// shows itself by the version question (answered No, which ends it) and a
// silent one installs again without it.
TEST_F(InstanceQuestion, ArgumentsDecideQuestionAndSilence) {
    ASSERT_TRUE(RunSetup(source, "-s").finished);
    const std::string placed = DefaultInstallDir() + "\\readme.txt";
    ASSERT_TRUE(FileExists(placed));

    struct Case {
        const char* exe;
        const char* args;
        bool asked;
        bool silent;
    };
    const Case cases[] = {
        {"setup.exe", "-s", true, true},                // silent, yet asked: the quiet close counts from position 2
        {"setup.exe", "/s", true, false},               // at position 1 "/s" does neither
        {"setup.exe", "x /S", false, false},            // quiet close; only "-s" makes a run silent
        {"TavUnInst.exe", "-install -s", false, true},  // the installer under another name
        {"TavUnInst.exe", "-install /s", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exe) + " " + c.args);
        ASSERT_TRUE(ListGone());
        DeleteFileA(placed.c_str());
        ASSERT_FALSE(FileExists(placed));
        Product product = StartProduct();

        RunOptions options;
        std::vector<std::string> expected;
        if (c.asked) {
            options.answers.push_back(IDYES);
            expected.push_back(expected::kOneInstance);
        }
        if (!c.silent) {
            options.answers.push_back(IDNO);
            expected.push_back(kSameVersion);
        }
        RunResult r = RunProgram("\"" + source + "\\" + c.exe + "\" " + c.args, options);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(Texts(r.dialogs), expected);
        ExpectClosedBySetup(product);
        EXPECT_EQ(FileExists(placed), c.silent);
    }
}

TEST_F(InstanceQuestion, ThreeInstancesAreCountedAndAllClosed) {
    std::vector<Product> products;
    for (int i = 0; i < 3; ++i) products.push_back(StartProduct());

    RunResult r = RunSetup(source, "-s", {IDYES});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(Texts(r.dialogs), std::vector<std::string>{kThreeInstances});
    for (const Product& p : products) ExpectClosedBySetup(p);
    EXPECT_TRUE(FileExists(DefaultInstallDir() + "\\TavUnInst.log"));
}

// Left to the runner's defaults, the question gets No (it has a No button)
// and the notice OK (it has neither No nor Cancel).
TEST_F(InstanceQuestion, NoLeavesTheProductRunningAndInstallsNothing) {
    Product product = StartProduct();

    RunResult r = RunSetup(source, "-s");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1602u);
    EXPECT_EQ(Texts(r.dialogs), (std::vector<std::string>{expected::kOneInstance, expected::kAborted}));
    ASSERT_EQ(r.dialogs.size(), 2u);
    EXPECT_EQ(r.dialogs[0].pressed, IDNO);
    EXPECT_EQ(r.dialogs[1].pressed, IDOK);
    ExpectLeftAlone(product);
    EXPECT_FALSE(FolderExists(DefaultInstallDir()));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kProductKey));
}

// The uninstaller's own confirmation covers the closing: refused, nothing is
// closed; confirmed (here by "-s", which alone would not spare the
// installer's question), the installed product is ended without a question.
// A running program's file can't be deleted, so the install folder goes
// only if the product was ended before the removal.
TEST_F(InstanceQuestion, UninstallerClosesWithoutAskingBeforeRemoving) {
    ASSERT_TRUE(RunSetup(source, "-s").finished);
    const std::string dir = DefaultInstallDir();
    const std::string uninstaller = "\"" + dir + "\\TavUnInst.exe\"";
    ASSERT_TRUE(ListGone());
    Product product = StartProduct(dir + "\\Tavlo6.exe");

    RunResult refused = RunProgram(uninstaller);
    ASSERT_TRUE(refused.finished);
    EXPECT_EQ(refused.exitCode, 1602u);
    EXPECT_EQ(Texts(refused.dialogs), std::vector<std::string>{expected::kConfirmUninstall});
    ExpectLeftAlone(product);
    EXPECT_TRUE(FileExists(dir + "\\TavUnInst.log"));

    RunResult r = RunProgram(uninstaller + " -s");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u) << "handed over";
    ExpectClosedBySetup(product);
    // The temporary copy removes the installation after its start-up wait.
    std::string folder = dir;
    AnswerDialogsFor(30000, nullptr, &r.dialogs, FolderGone, &folder);
    EXPECT_TRUE(r.dialogs.empty()) << r.dialogs[0].text;
    EXPECT_FALSE(FolderExists(dir)) << ::testing::PrintToString(ListFolder(dir));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kProductKey));
}

// An installer waiting at its question is itself listed: a second
// installer that closes the running instances without asking ends it too,
// and it reports 1618 ("another installation is in progress"), not success,
// while the product ends as if it had closed.
TEST_F(InstanceQuestion, InstallerEndedByAnotherReportsAnotherInstallInProgress) {
    Product product = StartProduct();
    platform::KernelHandle waiting = StartProgram("\"" + source + "\\setup.exe\" -s");
    ASSERT_TRUE(waiting.valid());
    ASSERT_TRUE(WaitUntil([] { return FindWindowA("#32770", expected::kCaption) != nullptr; }, 60000))
        << "the first setup didn't ask";

    platform::KernelHandle second = StartProgram("\"" + source + "\\setup.exe\" -s -s");
    ASSERT_TRUE(second.valid());
    ASSERT_EQ(WaitForSingleObject(second.get(), 120000), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(waiting.get(), 10000), WAIT_OBJECT_0) << "the first setup still runs";

    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(waiting.get(), &code));
    EXPECT_EQ(code, 1618u) << "ended by the second setup";
    ASSERT_TRUE(GetExitCodeProcess(second.get(), &code));
    EXPECT_EQ(code, 0u) << "the second setup installed";
    ExpectClosedBySetup(product);
    EXPECT_TRUE(FileExists(DefaultInstallDir() + "\\TavUnInst.log"));
}

}  // namespace
