// Takes a named mutex, signals the named event that the test created, and
// waits for ever, so that the test can kill it while it holds the mutex.
// Usage: hold_mutex MUTEX_NAME READY_EVENT_NAME
#include <windows.h>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    HANDLE mutex = CreateMutexA(nullptr, FALSE, argv[1]);
    if (mutex == nullptr) return 3;
    DWORD r = WaitForSingleObject(mutex, INFINITE);
    if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) return 4;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (ready == nullptr) return 5;
    SetEvent(ready);
    Sleep(INFINITE);
    return 0;
}
