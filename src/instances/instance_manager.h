// The process's membership in the shared list of running processes of the
// product and of this program. The kernel object names, the block layout
// and the two notification messages are shared with the product and must
// not change.
#pragma once
#include <windows.h>

#include <string>

#include "framework/dword_array.h"
#include "framework/object.h"
#include "framework/sync_objects.h"
#include "platform/handles.h"

constexpr UINT WM_INSTANCE_ADDED = 1946;    // lParam: id of the joining process
constexpr UINT WM_INSTANCE_REMOVED = 1947;  // lParam: id of the leaving process
constexpr DWORD kMaxInstances = 1000;

// The list part of the shared block, little-endian.
struct InstanceBlock {
    DWORD listInitMark;        // 1 once initialised
    LONG instanceCount;        // valid entries in instancePids
    DWORD instancePids[kMaxInstances];
};

// Every operation on the block maps the list part, takes the list mutex
// (a mutex left abandoned by a process that died holding it counts as
// obtained; one held longer than 5 s by anyone fails the operation),
// works, unmaps and unlocks. Without a mapping, a view or the
// mutex, an operation fails at once: count 0, no ids, no add, no remove.
class COXInstanceManager : public CObject {
public:
    // Opens or creates the mutexes "COXInstanceManager_InstanceList_Mutex_"
    // + name and "COXInstanceManager_Additional_Mutex_" + name, and the
    // mapping "COXInstanceManager_FileMap_" + name (list part 4008 bytes and
    // additional part 1024 bytes, each rounded up to the allocation
    // granularity). The creator initialises the block while it holds the
    // list mutex, so no process can join in between and lose its entry to
    // the initialisation. Then joins the list. When the list mutex can't be
    // had, no mapping is made and the list stays unreachable.
    explicit COXInstanceManager(const char* name);
    const CRuntimeClass* GetRuntimeClass() const override;
    // Leaves the list and closes the objects.
    ~COXInstanceManager() override;
    COXInstanceManager(const COXInstanceManager&) = delete;
    COXInstanceManager& operator=(const COXInstanceManager&) = delete;

    // Listed processes, this one included; 0 when the block can't be mapped.
    int CountInstances();
    // The listed ids in list order; false (array untouched) when unmapped.
    bool CopyInstancePids(CDWordArray& pids);
    // Appends pid after posting WM_INSTANCE_ADDED to each listed process;
    // false, with nobody told, when the list holds 1000 ids already.
    bool AddInstance(DWORD pid);
    // Removes the first entry of pid (the later ones move up, the freed last
    // slot reads 0), then posts WM_INSTANCE_REMOVED to each listed process;
    // false when pid isn't listed.
    bool RemoveInstance(DWORD pid);
    // Mark 1, count 0, every id 0.
    void ResetInstanceList();
    // Takes every process that has ended (killed, crashed, or ended without
    // leaving, as the uninstaller does at its hand-over) off the list, the
    // others keeping their order; nobody is told. Returns how many went.
    int RemoveEndedInstances();
    // The unowned, non-tool top-level window of pid whose title begins with
    // "Tavelon"; null when there is none.
    static HWND FindInstanceWindow(DWORD pid);

protected:
    bool MapListView();
    void UnmapListView();
    InstanceBlock* Block() const { return static_cast<InstanceBlock*>(m_listView.get()); }

private:
    // Runs work(block) in the frame described above; false when the frame
    // can't be entered.
    template <typename Work>
    bool WithLockedList(Work work);

    std::string m_name;
    DWORD m_listSize;
    DWORD m_additionalSize;
    CMutex m_listMutex;
    CMutex m_additionalMutex;
    platform::KernelHandle m_mapping;
    platform::MappedView m_listView;
    platform::MappedView m_additionalView;  // never mapped here; the product's part
};

// The setup process's own membership, built before the application object.
extern COXInstanceManager g_instances;

// Listed processes of the setup process's list, this one included, after
// the ended ones were taken off it.
int CountInstances();
