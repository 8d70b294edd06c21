// A named mutex and a scoped lock on it.
#pragma once
#include <windows.h>

#include "platform/handles.h"

class CMutex {
public:
    // Creates the named mutex, not owned, or opens it when it exists.
    // handle() is null when neither works (for example when an object of
    // another kind holds the name).
    explicit CMutex(const char* name);
    HANDLE handle() const { return m_handle.get(); }
    bool valid() const { return m_handle.valid(); }
    void Close() { m_handle.reset(); }

private:
    platform::KernelHandle m_handle;
};

class CSingleLock {
public:
    // Locks at once when lockNow is set.
    explicit CSingleLock(CMutex& mutex, bool lockNow = false);
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    // Waits at most timeoutMs (without a limit by default). A mutex left
    // abandoned by a process that ended while holding it counts as
    // obtained; false when the time ran out.
    bool Lock(DWORD timeoutMs = INFINITE);
    void Unlock();
    bool IsLocked() const { return m_locked; }

private:
    CMutex& m_mutex;
    bool m_locked = false;
};
