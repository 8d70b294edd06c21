#include "platform/library_fault.h"

#include <windows.h>

namespace platform {

namespace {

// Plain values, set before the process-wide objects are built: a fault in
// their constructors already finds them.
unsigned g_exitCode = 1;
void (*g_cleanUp)() = nullptr;

}  // namespace

void SetLibraryFaultExit(unsigned exitCode, void (*cleanUp)()) {
    g_exitCode = exitCode;
    g_cleanUp = cleanUp;
}

void EndOnLibraryFault() {
    // A fault inside the clean-up comes back here: it runs once only.
    void (*cleanUp)() = g_cleanUp;
    g_cleanUp = nullptr;
    if (cleanUp != nullptr) cleanUp();
    ExitProcess(g_exitCode);
}

}  // namespace platform
