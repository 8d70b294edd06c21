// The shared list of running processes, with real processes: stand-in
// products that join and leave it, a helper that dies holding its mutex, and
// managers of the test process itself joining the product's list.
#include <gtest/gtest.h>

#include <memory>
#include <functional>

#include "framework/sync_objects.h"
#include "instance_helpers.h"
#include "instances/instance_manager.h"
#include "sandbox.h"

namespace {

using namespace testing_support;

// Thread entry that runs the std::function behind param. It receives a pointer to the caller's
// object and not a copy, so that object has to stay alive until the thread has ended.
DWORD WINAPI RunWork(void* param) {
    (*static_cast<const std::function<void()>*>(param))();
    return 0;
}

// Runs work on a thread of its own and waits at most ms for it, so that a
// lock that never comes fails the test instead of hanging it. Mutexes belong
// to threads: a separate thread also sees what the test's thread holds.
bool RunOnThread(const std::function<void()>& work, DWORD ms = 10000) {
    // KernelHandle owns the thread handle, so it is closed on each way out. The const_cast is
    // there only because CreateThread takes a plain void*; RunWork casts back to const before
    // calling.
    platform::KernelHandle thread(
        CreateThread(nullptr, 0, RunWork, const_cast<std::function<void()>*>(&work), 0, nullptr));
    if (!thread) return false;
    // True means the work ran to its end. A failed thread creation and a timeout both return
    // false, so callers can't rely on what the work was to write unless this returned true.
    if (WaitForSingleObject(thread.get(), ms) == WAIT_OBJECT_0) return true;
    TerminateThread(thread.get(), 1);
    return false;
}

// Fixture for the list tests. Googletest builds a new one for each test, so each starts with its
// own TempFolder, and record names such as a.txt can be used again without seeing an earlier
// test's lines.
class InstanceList : public ::testing::Test {
protected:
    // A stand-in product recording to its own file, started and ready: listed,
    // with its window shown.
    std::unique_ptr<ChildProcess> StartProduct(const std::string& record) {
        auto product = std::make_unique<ChildProcess>(ReleaseDir() + "\\Tavlo6.exe", "",
                                                      EnvList{{"TAVLO6_RECORD", record}});
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. The product is therefore returned even when it didn't start, and the
        // test goes on.
        EXPECT_TRUE(product->started()) << ReleaseDir();
        // The "started" line carries the product's id, so it is this process that is waited for.
        // Tests rely on this wait for the join order: a product started after it is listed later.
        EXPECT_TRUE(WaitUntil([&] { return FileHasLine(record, RecordLine("started", product->pid())); }))
            << "the stand-in product didn't come up";
        return product;
    }

    // Ends a product as a user would: its window gets an ordinary close.
    static void CloseNormally(const ChildProcess& product) {
        // The window is looked up through the manager under test. A failed ASSERT leaves only this
        // helper and not the calling test.
        HWND window = COXInstanceManager::FindInstanceWindow(product.pid());
        ASSERT_NE(window, nullptr);
        PostMessageA(window, WM_CLOSE, 0, 0);
        // Waiting for the process to end lets callers look at the list and at the leaver's own
        // record at once, without polling for them.
        ASSERT_TRUE(product.WaitForEnd());
        EXPECT_EQ(product.ExitCode(), 0u);
    }

    TempFolder temp;
    const DWORD self = GetCurrentProcessId();
};

// The process-wide membership is built before main and joins its list.
TEST_F(InstanceList, ProcessMembershipIsListedFromTheStart) {
    CDWordArray pids;
    ASSERT_TRUE(g_instances.CopyInstancePids(pids));
    // The process-wide membership uses a list of its own, so the count is exactly 1 here whatever
    // managers other tests have put on the product's list.
    EXPECT_EQ(pids, CDWordArray{self});
    EXPECT_EQ(CountInstances(), 1);
    EXPECT_TRUE(MappingExists("Orvane.Tavelon-QX.v4.test-process"));
    EXPECT_FALSE(MappingExists(kProductList)) << "the test process isn't an instance of the product";
}

TEST_F(InstanceList, FirstProcessCreatesTheBlock) {
    auto a = StartProduct(temp / "a.txt");
    SharedBlockView view(kProductList);
    ASSERT_TRUE(view.valid());

    SYSTEM_INFO info;
    GetSystemInfo(&info);
    // Example: with a granularity of 65536 bytes the view is 2 * 65536 = 131072 bytes.
    EXPECT_EQ(view.size(), 2 * static_cast<SIZE_T>(info.dwAllocationGranularity))
        << "list part and additional part, each rounded up to the granularity";
    EXPECT_EQ(view.block().listInitMark, 1u);
    EXPECT_EQ(view.block().instanceCount, 1);
    EXPECT_EQ(view.block().instancePids[0], a->pid());
    size_t nonZero = 0;
    // Starts at byte 12: the 8 bytes in front of the ids and the first id, 4 bytes, are the only
    // ones expected to be filled in. The loop then runs through the additional part as well, up to
    // the end of the view.
    for (size_t i = 8 + sizeof(DWORD); i < view.size(); ++i) nonZero += view.bytes()[i] != 0;
    EXPECT_EQ(nonZero, 0u) << "everything after the first id reads 0";

    HWND window = COXInstanceManager::FindInstanceWindow(a->pid());
    ASSERT_NE(window, nullptr);
    char title[64] = {0};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "Tavelon 6");
}

TEST_F(InstanceList, JoinAndNormalEndNotifyTheListedProcesses) {
    auto a = StartProduct(temp / "a.txt");
    auto b = StartProduct(temp / "b.txt");
    // The notice is posted and recorded by another process, so its line can appear some time after
    // b has started. That is why it is polled for and not checked once.
    EXPECT_TRUE(WaitUntil([&] { return FileHasLine(temp / "a.txt", RecordLine("added", b->pid())); }));
    EXPECT_FALSE(FileHasLine(temp / "b.txt", RecordLine("added", b->pid()))) << "not told of itself";

    {
        // Building the manager adds the test process to the list and destroying it at the closing
        // brace takes it off. The scope is what separates the "added" checks inside from the
        // "removed" checks after it.
        COXInstanceManager member(kProductList);
        EXPECT_EQ(member.CountInstances(), 3);
        CDWordArray pids;
        ASSERT_TRUE(member.CopyInstancePids(pids));
        // Ids are kept in the order of joining: a, then b, then the test process.
        EXPECT_EQ(pids, (CDWordArray{a->pid(), b->pid(), self}));
        for (const char* record : {"a.txt", "b.txt"})
            EXPECT_TRUE(WaitUntil([&] { return FileHasLine(temp / record, RecordLine("added", self)); }))
                << record;
    }
    for (const char* record : {"a.txt", "b.txt"})
        EXPECT_TRUE(WaitUntil([&] { return FileHasLine(temp / record, RecordLine("removed", self)); }))
            << record;

    CloseNormally(*b);
    // No polling needed: CloseNormally returned after b had ended, so b writes nothing more to its
    // record.
    EXPECT_TRUE(FileHasLine(temp / "b.txt", "close 0"));
    EXPECT_TRUE(WaitUntil([&] { return FileHasLine(temp / "a.txt", RecordLine("removed", b->pid())); }));
    SharedBlockView view(kProductList);
    ASSERT_TRUE(view.valid());
    // b was in slot 1 of two, so its leaving moves no other id; the next test covers a leaver with
    // one behind it.
    EXPECT_EQ(view.Listed(), (std::vector<DWORD>{a->pid()}));
    EXPECT_EQ(view.block().instancePids[1], 0u) << "the leaver's slot reads 0 again";
}

TEST_F(InstanceList, LeavingFromTheMiddleKeepsTheOrder) {
    auto a = StartProduct(temp / "a.txt");
    auto b = StartProduct(temp / "b.txt");
    auto c = StartProduct(temp / "c.txt");
    CloseNormally(*b);

    SharedBlockView view(kProductList);
    ASSERT_TRUE(view.valid());
    // Ids behind the leaver move up by one: a, b, c becomes a, c. The old last slot, index 2, has
    // to be cleared, or c's id would stand in the block twice.
    EXPECT_EQ(view.Listed(), (std::vector<DWORD>{a->pid(), c->pid()}));
    EXPECT_EQ(view.block().instancePids[2], 0u) << "the freed last slot";
    for (const char* record : {"a.txt", "c.txt"})
        EXPECT_TRUE(WaitUntil([&] { return FileHasLine(temp / record, RecordLine("removed", b->pid())); }))
            << record;
}

TEST_F(InstanceList, FullListRefusesTheNextJoinAndTellsNobody) {
    auto a = StartProduct(temp / "a.txt");
    COXInstanceManager member(kProductList);
    // A second view of the same shared memory: what is written through it is what member and the
    // product read on their next access.
    SharedBlockView view(kProductList);
    ASSERT_TRUE(view.valid());
    const DWORD fakeBase = 0x40000000;  // ids no process of this prefix has
    {
        // Taken by the same name the list uses, so no process joins or leaves while the slots are
        // filled by hand. The lock ends with this scope, before the manager is called again.
        CMutex mutex("COXInstanceManager_InstanceList_Mutex_Orvane.Tavelon-QX.v4");
        CSingleLock lock(mutex, true);
        ASSERT_TRUE(lock.IsLocked());
        ASSERT_EQ(view.Listed(), (std::vector<DWORD>{a->pid(), self}));
        // Slots 0 and 1 keep the real ids, so slots 2 to 999 get fakeBase + 2 to fakeBase + 999.
        // The id in each filled slot tells its index, which lets the check below see that the last
        // slot wasn't overwritten.
        for (DWORD i = 2; i < kMaxInstances; ++i) view.block().instancePids[i] = fakeBase + i;
        view.block().instanceCount = kMaxInstances;
    }

    const DWORD refused = fakeBase + 5000;
    // The id is one that isn't listed yet, so the refusal comes from the full list and not from a
    // duplicate.
    EXPECT_FALSE(member.AddInstance(refused));
    EXPECT_EQ(member.CountInstances(), 1000);
    EXPECT_EQ(view.block().instancePids[kMaxInstances - 1], fakeBase + kMaxInstances - 1);

    // Posts reach a window in order: once the product has seen this later
    // leave, an earlier join notice would have been recorded before it.
    ASSERT_TRUE(member.RemoveInstance(fakeBase + 2));
    ASSERT_TRUE(WaitUntil([&] { return FileHasLine(temp / "a.txt", RecordLine("removed", fakeBase + 2)); }));
    // Checked only after the wait above: a missing line proves something only once a later notice
    // has arrived.
    EXPECT_FALSE(FileHasLine(temp / "a.txt", RecordLine("added", refused)));
    // One of 1000 was removed, and the refused id was never counted.
    EXPECT_EQ(member.CountInstances(), 999);
}

// When a thread ends while owning a mutex, the next wait on it returns WAIT_ABANDONED and not
// WAIT_OBJECT_0, but still grants ownership. The list has to take this as a successful lock, or
// one killed process would shut out the others.
TEST_F(InstanceList, MutexAbandonedByAKilledHolderCountsAsObtained) {
    COXInstanceManager member(kProductList);
    const char kMutexName[] = "COXInstanceManager_InstanceList_Mutex_Orvane.Tavelon-QX.v4";
    // Manual-reset and created before the helper starts, which gets the name on its command line
    // and signals once it holds the mutex.
    platform::KernelHandle ready(CreateEventA(nullptr, TRUE, FALSE, "TavelonTestHolderReady"));
    ChildProcess holder(ToolsDir() + "\\hold_mutex.exe",
                        std::string(kMutexName) + " TavelonTestHolderReady");
    ASSERT_TRUE(holder.started()) << ToolsDir();
    ASSERT_EQ(WaitForSingleObject(ready.get(), 10000), WAIT_OBJECT_0);
    // Opened while the helper is alive. A named mutex exists as long as some handle to it is open,
    // so this handle keeps the object, and its abandoned state, beyond the helper's death.
    CMutex mutex(kMutexName);
    ASSERT_EQ(WaitForSingleObject(mutex.handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "held by the helper";

    holder.Kill();
    // -1 can't be a real count, so it shows that the worker never got that far.
    int count = -1;
    bool added = false;
    ASSERT_TRUE(RunOnThread([&] {
        // This first call is the one that meets the abandoned mutex; AddInstance then has to find
        // it free for normal use.
        count = member.CountInstances();
        added = member.AddInstance(0x40000001);
    })) << "the lock wasn't obtained after the holder died";
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(added);
    // Called from the test's thread, so it also needs the worker to have let go of the mutex. The
    // two are the test process and 0x40000001.
    EXPECT_EQ(member.CountInstances(), 2);
    // The worker released what it took: the mutex is free, not abandoned
    // again by the worker's end.
    DWORD state = WAIT_FAILED;
    // Run on a new thread because a mutex is granted again at once to the thread that owns it.
    // Here a zero wait succeeds only if no thread holds it.
    ASSERT_TRUE(RunOnThread([&] {
        state = WaitForSingleObject(mutex.handle(), 0);
        // Released before the thread ends, so that this check doesn't itself leave the mutex
        // abandoned.
        ReleaseMutex(mutex.handle());
    }));
    EXPECT_EQ(state, WAIT_OBJECT_0);
}

TEST_F(InstanceList, TerminatedProcessStaysListed) {
    auto a = StartProduct(temp / "a.txt");
    auto b = StartProduct(temp / "b.txt");
    // Killing gives the product no chance to run its leaving code, so nothing takes its id off the
    // list.
    b->Kill();

    COXInstanceManager member(kProductList);
    CDWordArray pids;
    ASSERT_TRUE(member.CopyInstancePids(pids));
    EXPECT_EQ(pids, (CDWordArray{a->pid(), b->pid(), self}));
    // Serves as a marker: the join of the test process comes after the kill, and posts arrive in
    // order, so a notice about b's end would be in a's record by now.
    ASSERT_TRUE(WaitUntil([&] { return FileHasLine(temp / "a.txt", RecordLine("added", self)); }));
    EXPECT_FALSE(FileHasLine(temp / "a.txt", RecordLine("removed", b->pid())));
}

TEST_F(InstanceList, EndedProcessesAreTakenOffTheList) {
    auto a = StartProduct(temp / "a.txt");
    auto b = StartProduct(temp / "b.txt");
    b->Kill();
    COXInstanceManager member(kProductList);
    // An id no process has, as one that ended long ago leaves behind.
    ASSERT_TRUE(member.AddInstance(0x40000001));

    // Goes from a, b, self, 0x40000001 to a, self. The two removed are the killed product and the
    // id with no process behind it; slots 2 and 3 are then cleared.
    EXPECT_EQ(member.RemoveEndedInstances(), 2);

    CDWordArray pids;
    ASSERT_TRUE(member.CopyInstancePids(pids));
    EXPECT_EQ(pids, (CDWordArray{a->pid(), self}));
    SharedBlockView view(kProductList);
    ASSERT_TRUE(view.valid());
    EXPECT_EQ(view.block().instancePids[2], 0u);
    EXPECT_EQ(view.block().instancePids[3], 0u);
}

TEST_F(InstanceList, ListMutexHeldByAnotherProcessDoesNotHang) {
    // Any process of the session can take the list's mutex and keep it.
    const char kMutexName[] = "COXInstanceManager_InstanceList_Mutex_Held.List";
    platform::KernelHandle ready(CreateEventA(nullptr, TRUE, FALSE, "TavelonTestHolderReady"));
    ChildProcess holder(ToolsDir() + "\\hold_mutex.exe", std::string(kMutexName) + " TavelonTestHolderReady");
    ASSERT_TRUE(holder.started()) << ToolsDir();
    ASSERT_EQ(WaitForSingleObject(ready.get(), 10000), WAIT_OBJECT_0);

    int count = -1;
    // The manager is built, asked and destroyed inside the worker, so waits for the lock in each
    // of these steps count towards the one limit. It is 60 seconds and not the usual 10 to leave
    // room for several waits that each run out.
    const bool ended = RunOnThread(
        [&] {
            COXInstanceManager member("Held.List");
            count = member.CountInstances();
        },
        60000);
    holder.Kill();

    EXPECT_TRUE(ended) << "the list's lock was waited for without end";
    // 0 and not -1: CountInstances did return, and gave its answer for a list it can't reach.
    EXPECT_EQ(count, 0) << "the list is unreachable";
}

TEST_F(InstanceList, CreatorInitialisesTheBlockUnderTheListMutex) {
    CMutex mutex("COXInstanceManager_InstanceList_Mutex_Orvane.Tavelon-QX.v4");
    // Declared outside the locked scope, so that the product lives on when the mutex is released
    // and can then finish its start.
    std::unique_ptr<ChildProcess> a;
    {
        CSingleLock lock(mutex, true);
        ASSERT_TRUE(lock.IsLocked());
        a = std::make_unique<ChildProcess>(ReleaseDir() + "\\Tavlo6.exe", "",
                                           EnvList{{"TAVLO6_RECORD", temp / "a.txt"}});
        ASSERT_TRUE(a->started());
        // Gives the product time to reach the list. While this thread holds the mutex, a correct
        // creator is stuck before making the mapping.
        Sleep(1000);
        EXPECT_FALSE(MappingExists(kProductList)) << "the block was made without the list mutex";
        // Still running, so the missing mapping comes from waiting and not from a product that has
        // already ended.
        EXPECT_EQ(a->ExitCode(), static_cast<DWORD>(STILL_ACTIVE));
    }
    // The lock has just been released, and the product now gets through its start without further
    // help.
    ASSERT_TRUE(WaitUntil([&] { return FileHasLine(temp / "a.txt", RecordLine("started", a->pid())); }));
    SharedBlockView view(kProductList);
    ASSERT_TRUE(view.valid());
    EXPECT_EQ(view.block().listInitMark, 1u);
    EXPECT_EQ(view.Listed(), (std::vector<DWORD>{a->pid()}));
}

// Any process of the session may write the block: a count out of range is
// read as the nearest valid one, so nothing is read past the 1000 ids.
TEST_F(InstanceList, CountOutOfRangeIsReadInRange) {
    struct Case {
        LONG written;
        int counted;
    };
    // Both ends of the range, just past it and at the extremes of a LONG: 0x80000000 is the lowest
    // negative value and reads as 0, while 1001 reads as 1000.
    const Case cases[] = {{-1, 0}, {LONG(0x80000000), 0}, {1001, 1000}, {0x7FFFFFFF, 1000}};
    COXInstanceManager member("Corrupt.Count");
    SharedBlockView view("Corrupt.Count");
    ASSERT_TRUE(view.valid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // Filled anew for each case, because the RemoveInstance at the end of the loop changes ids
        // and count for the cases that read as 1000.
        for (DWORD i = 0; i < kMaxInstances; ++i) view.block().instancePids[i] = 0x40000000 + i;
        view.block().instanceCount = c.written;

        EXPECT_EQ(member.CountInstances(), c.counted);
        CDWordArray pids;
        ASSERT_TRUE(member.CopyInstancePids(pids));
        EXPECT_EQ(pids.size(), static_cast<size_t>(c.counted));
        if (!pids.empty()) {
            // The last id copied is the one in slot 999, 0x40000000 + 999, so the copy ends
            // exactly at the array's end.
            EXPECT_EQ(pids.back(), 0x40000000u + kMaxInstances - 1);
        }
        // Negative counts are refused too: they read as 0 for counting, but a join doesn't treat
        // such a list as empty.
        EXPECT_FALSE(member.AddInstance(self)) << "no room past a full or broken list";
        // The id sits in slot 0, so it is found when the count reads as 1000 and isn't found when
        // it reads as 0.
        EXPECT_EQ(member.RemoveInstance(0x40000000), c.counted > 0);
    }
}

// Names held by objects of another kind make the list unreachable; the
// manager then works as if no other process ran, and never throws.
TEST_F(InstanceList, UnreachableListCountsNothing) {
    struct Case {
        const char* note;
        const char* list;
        std::string squatted;  // a kernel object name taken by an event
    };
    // Windows keeps events, mutexes and file mappings in one namespace. An event that already has
    // the name makes creating a mutex or mapping under it fail. One row blocks the lock, the other
    // the memory.
    const Case cases[] = {
        {"list mutex name taken", "Squat.Mutex", "COXInstanceManager_InstanceList_Mutex_Squat.Mutex"},
        {"mapping name taken", "Squat.Map", "COXInstanceManager_FileMap_Squat.Map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // Has to exist before the manager is built, since the manager would otherwise create its
        // own object under the name first.
        platform::KernelHandle squatter(CreateEventA(nullptr, TRUE, FALSE, c.squatted.c_str()));
        ASSERT_TRUE(squatter.valid());
        COXInstanceManager member(c.list);
        EXPECT_EQ(member.CountInstances(), 0);
        // Filled beforehand so that a failed copy which clears or changes the caller's array is
        // noticed.
        CDWordArray pids{7, 8};
        EXPECT_FALSE(member.CopyInstancePids(pids));
        EXPECT_EQ(pids, (CDWordArray{7, 8})) << "untouched";
        EXPECT_FALSE(member.AddInstance(self));
        EXPECT_FALSE(member.RemoveInstance(self));
        EXPECT_FALSE(MappingExists(c.list));
    }
}

TEST_F(InstanceList, FindInstanceWindowTakesOnlyTheUnownedTavelonWindow) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TavelonWindowFilterTest";
    RegisterClassA(&wc);
    // Windows are made without WS_VISIBLE and never shown, so a match here doesn't depend on the
    // window being visible.
    auto make = [&](const char* title, DWORD exStyle, HWND owner) {
        return CreateWindowExA(exStyle, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, owner,
                               nullptr, wc.hInstance, nullptr);
    };
    // Belongs to this process as well and has no owner, but its title doesn't start with
    // "Tavelon", so it can't be the window found.
    HWND owner = make("Owner", 0, nullptr);
    ASSERT_NE(owner, nullptr);

    struct Case {
        const char* title;
        DWORD exStyle;
        bool owned;
        bool found;
    };
    // "Tavelon 6 Help" appears twice: refused when owned, found when not, so it is the owner and
    // not the title that decides. The plain "Tavelon" row shows that no version number is needed.
    const Case cases[] = {
        {"Tavelon 6 Help", 0, true, false},                 // owned by another window
        {"Tavelon 6 Tools", WS_EX_TOOLWINDOW, false, false},
        {"DDE Server Window", 0, false, false},
        {"OleMainThreadWndName", 0, false, false},
        {"tavelon 6", 0, false, false},                     // exact case
        {"My Tavelon", 0, false, false},                    // only at the start
        {"Tavelon 6 Help", 0, false, true},
        {"Tavelon", 0, false, true},
    };
    std::vector<HWND> decoys;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        HWND window = make(c.title, c.exStyle, c.owned ? owner : nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(COXInstanceManager::FindInstanceWindow(self), c.found ? window : nullptr);
        EXPECT_EQ(COXInstanceManager::FindInstanceWindow(self + 4), nullptr) << "another process's id";
        // A window that is found would hide the result of later rows, so it goes at once. Refused
        // ones stay open and pile up for the check after the loop.
        if (c.found) DestroyWindow(window);
        else decoys.push_back(window);
    }
    // All the decoys together still hide nothing and find nothing.
    EXPECT_EQ(COXInstanceManager::FindInstanceWindow(self), nullptr);
    // Created while all the decoys are still open, so the search has to pass over them to get to
    // it.
    HWND real = make("Tavelon 6", 0, nullptr);
    EXPECT_EQ(COXInstanceManager::FindInstanceWindow(self), real);
    // Decoys go before the owner: destroying an owner also destroys the windows it owns, which
    // would leave a dead handle in the list.
    for (HWND w : decoys) DestroyWindow(w);
    DestroyWindow(real);
    DestroyWindow(owner);
}

}  // namespace
