// The process's membership in the shared list of running processes of the
// product and of this program. The kernel object names, the block layout
// and the two notification messages are shared with the product and must
// not change.
#pragma once
#include <windows.h>

#include <string>

#include "framework/dword_array.h"
#include "framework/sync_objects.h"

constexpr UINT WM_INSTANCE_ADDED = 1946;    // lParam: id of the joining process
constexpr UINT WM_INSTANCE_REMOVED = 1947;  // lParam: id of the leaving process
constexpr DWORD kMaxInstances = 1000;

// The list part of the shared block, little-endian.
struct InstanceBlock {
    DWORD listInitMark;        // 1 once initialised
    LONG instanceCount;        // valid entries in instancePids
    DWORD instancePids[kMaxInstances];
};

class COXInstanceManager {
public:
    // Opens or creates the mutexes and the mapping named after name, and
    // joins the list.
    explicit COXInstanceManager(const char* name);
    // Leaves the list and closes the objects.
    virtual ~COXInstanceManager();
    COXInstanceManager(const COXInstanceManager&) = delete;
    COXInstanceManager& operator=(const COXInstanceManager&) = delete;

    // Listed processes, this one included; 0 when the block can't be mapped.
    int CountInstances();
    // The listed ids in list order; false (array untouched) when unmapped.
    bool CopyInstancePids(CDWordArray& pids);
    bool AddInstance(DWORD pid);
    bool RemoveInstance(DWORD pid);
    void ResetInstanceList();
    // The unowned, non-tool top-level window of pid whose title begins with
    // "Tavelon"; null when there is none.
    static HWND FindInstanceWindow(DWORD pid);

protected:
    bool MapListView();
    void UnmapListView();
    InstanceBlock* Block() const { return static_cast<InstanceBlock*>(m_listView); }

    std::string m_name;
    DWORD m_listSize;
    DWORD m_additionalSize;
    CMutex m_listMutex;
    CMutex m_additionalMutex;
    HANDLE m_mapping = nullptr;
    void* m_listView = nullptr;
    void* m_additionalView = nullptr;
};

// The setup process's own membership, built before the application object.
extern COXInstanceManager g_instances;

// Listed processes of the setup process's list, this one included.
int CountInstances();
