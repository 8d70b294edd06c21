#include "instances/instance_manager.h"

#include <cstring>
#include "platform/wide_text.h"

namespace {

const char kListMutexPrefix[] = "COXInstanceManager_InstanceList_Mutex_";
const char kAdditionalMutexPrefix[] = "COXInstanceManager_Additional_Mutex_";
const char kMappingPrefix[] = "COXInstanceManager_FileMap_";

// Any process of the session can open the list's mutex and keep it: the
// lock is held for microseconds by the product and this program, so after
// this long the list counts as unreachable rather than hanging the run.
constexpr DWORD kListLockWait = 5000;

// Whether a listed id names no running process: none has it (ended, or an
// id that never was), or it has ended. A process this one may not look at
// stays listed.
bool HasEnded(DWORD pid) {
    platform::KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
    return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

DWORD RoundUp(DWORD size, DWORD granularity) {
    if (granularity == 0) return size;
    return (size + granularity - 1) / granularity * granularity;
}

// The block is writable by every process of the log-on session, so a count
// out of range is read as the nearest valid one rather than trusted.
DWORD ListedCount(const InstanceBlock& block) {
    if (block.instanceCount < 0) return 0;
    DWORD count = static_cast<DWORD>(block.instanceCount);
    return count > kMaxInstances ? kMaxInstances : count;
}

// Posted, never sent: the lock is held meanwhile, and a receiver that
// doesn't pump its queue must not stall every other member of the list.
// A listed process without a matching window gets a post to null, which
// lands in this thread's own queue, where nothing reads it.
void NotifyListed(const InstanceBlock& block, DWORD count, UINT message, DWORD pid) {
    for (DWORD i = 0; i < count; ++i)
        PostMessageW(COXInstanceManager::FindInstanceWindow(block.instancePids[i]), message, 0,
                     static_cast<LPARAM>(pid));
}

struct WindowSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK TestWindow(HWND hwnd, LPARAM param) {
    WindowSearch& search = *reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner != search.pid) return TRUE;
    if (GetWindow(hwnd, GW_OWNER) != nullptr) return TRUE;
    if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return TRUE;
    wchar_t title[512] = {0};
    GetWindowTextW(hwnd, title, 512);
    // The hidden windows that DDE and COM give a process.
    if (wcscmp(title, L"DDE Server Window") == 0 || wcscmp(title, L"OleMainThreadWndName") == 0)
        return TRUE;
    if (wcsncmp(title, L"Tavelon", 7) != 0) return TRUE;
    search.found = hwnd;
    return FALSE;
}

}  // namespace

const CRuntimeClass* COXInstanceManager::GetRuntimeClass() const {
    static const CRuntimeClass kClass = {"COXInstanceManager", sizeof(COXInstanceManager)};
    return &kClass;
}

COXInstanceManager::COXInstanceManager(const char* name)
    : m_name(name),
      m_listSize(4008),
      m_additionalSize(1024),
      m_listMutex((kListMutexPrefix + m_name).c_str()),
      m_additionalMutex((kAdditionalMutexPrefix + m_name).c_str()) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    m_listSize = RoundUp(m_listSize, info.dwAllocationGranularity);
    m_additionalSize = RoundUp(m_additionalSize, info.dwAllocationGranularity);

    {
        // Creation and initialisation under the lock: a process that opened
        // the new block between the two would otherwise be wiped out by the
        // reset. Without the lock the list can't be guarded at all, so it
        // stays unreachable rather than unguarded.
        CSingleLock lock(m_listMutex);
        if (!lock.Lock(kListLockWait)) return;
        // Opening the existing mutex left 183 behind; only the mapping's own
        // answer may count.
        SetLastError(ERROR_SUCCESS);
        HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT,
                                            0, m_listSize + m_additionalSize,
                                            platform::Wide(kMappingPrefix + m_name).c_str());
        const DWORD error = GetLastError();
        m_mapping.reset(mapping);
        // The mutex is reentrant for its owner, so the reset's own lock
        // succeeds inside this one.
        if (m_mapping && error != ERROR_ALREADY_EXISTS) ResetInstanceList();
    }
    AddInstance(GetCurrentProcessId());
}

COXInstanceManager::~COXInstanceManager() {
    RemoveInstance(GetCurrentProcessId());
    // The members close in reverse order: the additional view, the
    // mapping, the additional mutex, the list mutex.
}

template <typename Work>
bool COXInstanceManager::WithLockedList(Work work) {
    if (!MapListView()) return false;
    CSingleLock lock(m_listMutex);
    if (!lock.Lock(kListLockWait)) {
        UnmapListView();
        return false;
    }
    work(*Block());
    UnmapListView();
    return true;
}

int COXInstanceManager::CountInstances() {
    int count = 0;
    WithLockedList([&](InstanceBlock& block) { count = static_cast<int>(ListedCount(block)); });
    return count;
}

bool COXInstanceManager::CopyInstancePids(CDWordArray& pids) {
    return WithLockedList([&](InstanceBlock& block) {
        pids.assign(block.instancePids, block.instancePids + ListedCount(block));
    });
}

bool COXInstanceManager::AddInstance(DWORD pid) {
    bool added = false;
    WithLockedList([&](InstanceBlock& block) {
        const DWORD count = static_cast<DWORD>(block.instanceCount);
        if (count >= kMaxInstances) return;
        NotifyListed(block, count, WM_INSTANCE_ADDED, pid);
        block.instancePids[count] = pid;
        block.instanceCount = static_cast<LONG>(count + 1);
        added = true;
    });
    return added;
}

bool COXInstanceManager::RemoveInstance(DWORD pid) {
    bool removed = false;
    WithLockedList([&](InstanceBlock& block) {
        const DWORD count = ListedCount(block);
        DWORD i = 0;
        while (i < count && block.instancePids[i] != pid) ++i;
        if (i == count) return;
        memmove(&block.instancePids[i], &block.instancePids[i + 1], (count - i - 1) * sizeof(DWORD));
        block.instancePids[count - 1] = 0;
        block.instanceCount = static_cast<LONG>(count - 1);
        NotifyListed(block, count - 1, WM_INSTANCE_REMOVED, pid);
        removed = true;
    });
    return removed;
}

int COXInstanceManager::RemoveEndedInstances() {
    int removed = 0;
    WithLockedList([&](InstanceBlock& block) {
        const DWORD count = ListedCount(block);
        DWORD kept = 0;
        for (DWORD i = 0; i < count; ++i) {
            const DWORD pid = block.instancePids[i];
            if (HasEnded(pid)) {
                ++removed;
                continue;
            }
            block.instancePids[kept++] = pid;
        }
        for (DWORD i = kept; i < count; ++i) block.instancePids[i] = 0;
        block.instanceCount = static_cast<LONG>(kept);
    });
    return removed;
}

void COXInstanceManager::ResetInstanceList() {
    WithLockedList([](InstanceBlock& block) {
        block.listInitMark = 1;
        block.instanceCount = 0;
        memset(block.instancePids, 0, sizeof block.instancePids);
    });
}

HWND COXInstanceManager::FindInstanceWindow(DWORD pid) {
    WindowSearch search = {pid, nullptr};
    EnumWindows(TestWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool COXInstanceManager::MapListView() {
    if (!m_mapping) return false;
    m_listView.reset(MapViewOfFile(m_mapping.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, m_listSize));
    return m_listView.valid();
}

void COXInstanceManager::UnmapListView() { m_listView.reset(); }

int CountInstances() {
    g_instances.RemoveEndedInstances();
    return g_instances.CountInstances();
}
