#include "instances/instance_manager.h"

// Not yet built: the list is unreachable, so no instance is ever counted.
COXInstanceManager::COXInstanceManager(const char* name)
    : m_name(name), m_listSize(4008), m_additionalSize(1024),
      m_listMutex(("COXInstanceManager_InstanceList_Mutex_" + std::string(name)).c_str()),
      m_additionalMutex(("COXInstanceManager_Additional_Mutex_" + std::string(name)).c_str()) {}
COXInstanceManager::~COXInstanceManager() {}
int COXInstanceManager::CountInstances() { return 0; }
bool COXInstanceManager::CopyInstancePids(CDWordArray&) { return false; }
bool COXInstanceManager::AddInstance(DWORD) { return false; }
bool COXInstanceManager::RemoveInstance(DWORD) { return false; }
void COXInstanceManager::ResetInstanceList() {}
HWND COXInstanceManager::FindInstanceWindow(DWORD) { return nullptr; }
bool COXInstanceManager::MapListView() { return false; }
void COXInstanceManager::UnmapListView() {}
int CountInstances() { return g_instances.CountInstances(); }
