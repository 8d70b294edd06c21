/*
 * Creates or opens a mutex and tracks in one flag whether a lock object holds it.
 */
#include "framework/sync_objects.h"
#include "platform/wide_text.h"

CMutex::CMutex(const char* name)
    : m_handle(CreateMutexW(nullptr, FALSE, name ? platform::Wide(name).c_str() : nullptr)) {}

CSingleLock::CSingleLock(CMutex& mutex, bool lockNow) : m_mutex(mutex) {
    if (lockNow) Lock();
}

bool CSingleLock::Lock(DWORD timeoutMs) {
    // No second wait: a mutex counts its owner's waits, and Unlock releases only once.
    if (m_locked) return true;
    if (!m_mutex.valid()) return false;
    DWORD r = WaitForSingleObject(m_mutex.handle(), timeoutMs);
    m_locked = (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED);
    return m_locked;
}

void CSingleLock::Unlock() {
    if (!m_locked) return;
    ReleaseMutex(m_mutex.handle());
    m_locked = false;
}
