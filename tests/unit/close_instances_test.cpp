// Closing the other listed processes, with real stand-in products (copies
// of Tavlo6.exe, some under other names) listed in the test process's own
// instance list. The products record close requests but stay open, so that
// their end proves the termination.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "base/setup_state.h"
#include "close_request_wait.h"
#include "instance_helpers.h"
#include "instances/close_instances.h"
#include "instances/instance_manager.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "sandbox.h"

namespace {

using namespace testing_support;

TEST(InstanceImage, NameRule) {
    const std::string own = "C:\\Downloads\\Tavelon6-Install.exe";
    struct Case {
        const char* image;
        bool instance;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Tavelon 6\\Tavlo6.exe", true},
        {"C:\\PROGRA~1\\TAVELO~1\\TAVLO6.EXE", true},         // letter case doesn't count
        {"Z:\\rel\\setup.exe", true},
        {"C:\\Downloads\\Tavelon6_Setup.exe", true},      // an installer by its name
        {"C:\\Tools\\mysetup.exe", true},
        {"C:\\Program Files\\Tavelon 6\\TavUnInst.exe", true},
        {"C:\\users\\u\\Temp\\uni3F2A.tmp", true},            // the self-deleting copy
        {"C:\\users\\u\\Temp\\UNI1.TMP", true},
        {"D:\\Other\\tavelon6-install.exe", true},            // this program under its own name
        {"C:\\Windows\\notepad.exe", false},
        {"C:\\Tools\\Tavlo6.exe.bak", false},
        {"C:\\Tools\\MyTavlo6.exe", false},
        {"C:\\Tools\\setup.ex", false},
        {"C:\\users\\u\\Temp\\uni.tmp", false},               // no unique part
        {"C:\\users\\u\\Temp\\abc3F.tmp", false},
        {"C:\\Tavlo6.exe\\viewer.exe", false},                 // only the file name counts
        {"C:\\setup.exe.d\\viewer.exe", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(IsInstanceImage(c.image, own), c.instance);
    }
    EXPECT_FALSE(IsInstanceImage("C:\\x\\viewer.exe", "")) << "an unknown own path matches nothing";
}

// The product is ended as if it had closed; a run of this program (an
// installer, the uninstaller or its copy) with 1618, so that a deployment
// tool waiting on it doesn't count it as done.
TEST(InstanceImage, ExitCodeOfAnEndedInstance) {
    const struct {
        const char* image;
        unsigned int exitCode;
    } cases[] = {
        {"C:\\Program Files\\Tavelon 6\\Tavlo6.exe", 0},
        {"C:\\PROGRA~1\\TAVELO~1\\TAVLO6.EXE", 0},
        {"Z:\\rel\\setup.exe", 1618},
        {"C:\\Downloads\\Tavelon6_Setup.exe", 1618},
        {"C:\\Program Files\\Tavelon 6\\TavUnInst.exe", 1618},
        {"C:\\users\\u\\Temp\\uni3F2A.tmp", 1618},
        {"D:\\Other\\tavelon6-install.exe", 1618},   // this program under its own name
        {"C:\\Tavlo6.exe\\viewer-setup.exe", 1618},  // only the file name counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(InstanceExitCode(c.image), c.exitCode);
    }
}

// Which running files count as releases of this program, read from real
// files: the name alone is no proof, as "setup.exe" is a common name.
TEST(InstanceImage, IdentityOfThisProgram) {
    TempFolder folder;
    const std::string own = folder / "Tavelon6-Install.exe";
    const auto copy = [&](const std::string& from, const std::string& name, bool stamp) {
        const std::string to = folder / name;
        EXPECT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << from;
        if (stamp) {
            EXPECT_TRUE(StampWithThisProgramsVersion(to)) << to;
        }
        return to;
    };
    const std::string product = ReleaseDir() + "\\Tavlo6.exe";
    WriteFileText(folder / "TavUnInst.exe", "not a program");
    struct Case {
        std::string image;
        bool thisProgram;
        bool listed;
    };
    const Case cases[] = {
        {ModulePath(), true, false},  // this program's resources, a name no run of it has
        {ReleaseDir() + "\\setup.exe", true, true},
        {product, false, true},  // the product goes by its name
        {copy(product, "setup.exe", false), false, false},
        {copy(VariantsDir() + "\\none\\Tavlo6.exe", "uni4F2.tmp", false), false, false},
        {folder / "TavUnInst.exe", false, false},
        {folder / "missing-setup.exe", false, false},
        {copy(product, "mysetup.exe", true), true, true},
        {copy(product, "Tavelon6-Install.exe", true), true, true},  // under this run's own name
        {copy(product, "Viewer.exe", true), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(IsThisProgramsImage(c.image), c.thisProgram);
        EXPECT_EQ(IsListedInstance(c.image, own), c.listed);
    }
}

class CloseInstances : public ::testing::Test {
protected:
    void SetUp() override { AwaitCloseRequestsRecordedIn(temp.path()); }
    void TearDown() override {
        RestoreCloseWait();
        CDWordArray pids;
        if (g_instances.CopyInstancePids(pids))
            for (DWORD pid : pids) g_instances.RemoveInstance(pid);
        g_instances.AddInstance(self);
    }

    // A copy of the stand-in product named name, started, listed and ready;
    // it records to <name>.txt and keeps open when asked to close. A
    // stamped copy carries this program's version resource, so it passes
    // for a run of this program.
    std::unique_ptr<ChildProcess> StartCopy(const std::string& name, bool stamped = false) {
        const std::string exe = folder / name;
        EXPECT_TRUE(CopyFileA((ReleaseDir() + "\\Tavlo6.exe").c_str(), exe.c_str(), FALSE)) << exe;
        if (stamped) {
            EXPECT_TRUE(StampWithThisProgramsVersion(exe)) << exe;
        }
        auto copy = std::make_unique<ChildProcess>(
            exe, "", EnvList{{"TAVLO6_RECORD", Record(name)}, {"TAVLO6_KEEP_OPEN", "1"}});
        EXPECT_TRUE(copy->started()) << exe;
        EXPECT_TRUE(WaitUntil([&] { return FileHasLine(Record(name), RecordLine("started", copy->pid())); }))
            << name << " didn't come up";
        return copy;
    }
    std::string Record(const std::string& name) const { return temp / (name + ".txt"); }

    // The test process's list becomes exactly pids.
    static void ListExactly(const CDWordArray& pids) {
        CDWordArray old;
        ASSERT_TRUE(g_instances.CopyInstancePids(old));
        for (DWORD pid : old) g_instances.RemoveInstance(pid);
        for (DWORD pid : pids) ASSERT_TRUE(g_instances.AddInstance(pid));
    }

    TempFolder temp;
    TempFolder folder;
    const DWORD self = GetCurrentProcessId();
};

// A setup process in the product's list, with an instance that joined after
// it: every other listed product is asked and ended, one after the other.
TEST_F(CloseInstances, RequestsAndEndsEachOtherInstanceInListOrder) {
    auto a = StartCopy("Tavlo6.exe");
    auto b = StartCopy("TavUnInst.exe", true);
    platform::KernelHandle go(CreateEventA(nullptr, TRUE, FALSE, "TavelonTestClosePassGo"));
    ChildProcess pass(ToolsDir() + "\\close_pass.exe", "TavelonTestClosePassGo \"" + temp.path() + "\"");
    ASSERT_TRUE(pass.started()) << ToolsDir();
    ASSERT_TRUE(WaitUntil([&] {
        return SharedBlockView(kProductList).Listed() == std::vector<DWORD>{a->pid(), b->pid(), pass.pid()};
    }));
    auto c = StartCopy("setup.exe", true);
    SharedBlockView view(kProductList);  // keeps the block after its members end

    SetEvent(go.get());
    ASSERT_TRUE(pass.WaitForEnd());
    EXPECT_EQ(pass.ExitCode(), 7u) << "the pass must not end its own process";

    // The product ends as if it had closed; the runs of this program say
    // that another run stopped them.
    const std::pair<ChildProcess*, DWORD> ended[] = {{a.get(), 0}, {b.get(), 1618}, {c.get(), 1618}};
    for (const auto& e : ended) {
        ASSERT_TRUE(e.first->WaitForEnd()) << e.first->pid() << " still runs";
        EXPECT_EQ(e.first->ExitCode(), e.second) << e.first->pid();
    }
    for (const char* name : {"Tavlo6.exe", "TavUnInst.exe", "setup.exe"})
        EXPECT_TRUE(FileHasLine(Record(name), "close 1001")) << name;
    EXPECT_LT(a->EndTime(), b->EndTime());
    EXPECT_LT(b->EndTime(), c->EndTime());
    EXPECT_EQ(view.Listed(), (std::vector<DWORD>{a->pid(), b->pid(), c->pid()}))
        << "ended without leaving, they stay listed";
}

// A listed process that ended without leaving may have passed its id on to
// an unrelated program, named setup.exe as often as not; only the product
// and releases of this program end.
TEST_F(CloseInstances, EndsOnlyTheProductAndCopiesOfThisProgram) {
    const std::string ownName = ModulePath().substr(ModulePath().find_last_of('\\') + 1);
    struct Case {
        std::string name;
        bool thisProgram;  // carries this program's version resource
        bool instance;
        DWORD exitCode;  // of an instance
    };
    const Case cases[] = {
        {"Viewer.exe", false, false, 0},
        {"uni4F2.tmp", true, true, 1618},
        {"setup.exe", false, false, 0},  // another program of that name
        {"Tavlo6.exe.bak.exe", false, false, 0},
        {ownName, true, true, 1618},
        {"TAVLO6.EXE", false, true, 0},
    };
    std::vector<std::unique_ptr<ChildProcess>> running;
    CDWordArray listed;
    for (const Case& c : cases) {
        running.push_back(StartCopy(c.name, c.thisProgram));
        listed.push_back(running.back()->pid());
    }
    // An id whose process has ended (its handle, held here, keeps the id
    // from being reused): no window to ask, nothing left to end.
    auto gone = StartCopy("TavUnInst.exe");
    gone->Kill();
    listed.insert(listed.begin() + 1, gone->pid());
    ListExactly(listed);

    CloseOtherInstances();

    for (size_t i = 0; i < running.size(); ++i) {
        const Case& c = cases[i];
        const ChildProcess& p = *running[i];
        SCOPED_TRACE(c.name);
        if (c.instance) {
            ASSERT_TRUE(p.WaitForEnd());
            EXPECT_EQ(p.ExitCode(), c.exitCode);
            EXPECT_TRUE(FileHasLine(Record(c.name), "close 1001"));
            continue;
        }
        // An ordinary close after the pass: once it is recorded, any request
        // of the pass would have been recorded before it.
        PostMessageA(COXInstanceManager::FindInstanceWindow(p.pid()), WM_CLOSE, 0, 0);
        ASSERT_TRUE(WaitUntil([&] { return FileHasLine(Record(c.name), "close 0"); }));
        EXPECT_FALSE(FileHasLine(Record(c.name), "close 1001"));
        EXPECT_EQ(p.ExitCode(), static_cast<DWORD>(STILL_ACTIVE));
    }
}

// A run for the person's own installation counts, for its question, what
// it will close: the person's own instances all count and all close, none
// is taken for another user's, and neither is a listed program that is no
// instance. (Another user's process can't be made under Wine.)
TEST_F(CloseInstances, PersonsOwnRunCountsAndClosesThePersonsInstances) {
    auto product = StartCopy("Tavlo6.exe");
    auto uninstaller = StartCopy("TavUnInst.exe", true);
    auto other = StartCopy("setup.exe");  // another program of that name
    CDWordArray listed;
    for (DWORD pid : {product->pid(), uninstaller->pid(), other->pid(), self}) listed.push_back(pid);
    ListExactly(listed);

    EXPECT_EQ(CountOtherUsersInstances(), 0);
    // The elevated run's person: passed over, and not counted either.
    EXPECT_EQ(CountOtherUsersInstances(product->pid()), 0);

    CloseOtherInstances(0, true);
    for (ChildProcess* p : {product.get(), uninstaller.get()}) ASSERT_TRUE(p->WaitForEnd());
    EXPECT_EQ(other->ExitCode(), static_cast<DWORD>(STILL_ACTIVE));
}

}  // namespace

namespace {

// This process, and a program it starts, run as this user; a handle that
// gives no token (none at all) is no process of this user's. (Wine runs
// every process as the one user: another user's process can't be made.)
TEST(RunsAsThisUser, OwnProcessesDoAndNoHandleDoesNot) {
    platform::KernelHandle self(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId()));
    ASSERT_TRUE(self.valid());
    EXPECT_TRUE(platform::RunsAsThisUser(self.get()));
    EXPECT_FALSE(platform::RunsAsThisUser(nullptr));
}

}  // namespace
