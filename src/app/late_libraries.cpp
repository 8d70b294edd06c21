// setup.exe imports the window, COM and shell libraries to be loaded on
// their first call (CMakeLists.txt). These hooks of the run-time library's
// loading helper take each from the system folder by its full path,
// whatever the search settings, and end the program with its failure code
// when one can't be loaded or lacks a function, where the helper would
// raise an exception that nothing handles. Linked into the program alone.
#include <windows.h>
#include <delayimp.h>

#include "platform/library_fault.h"
#include "platform/run_log.h"
#include "platform/system_library.h"

namespace {

FARPROC WINAPI BeforeLoading(unsigned note, PDelayLoadInfo info) {
    if (note != dliNotePreLoadLibrary) return nullptr;
    // Kept loaded for the rest of the process, as an import would be.
    HMODULE library = platform::LoadSystemLibrary(info->szDll).release();
    if (library != nullptr) runlog::Writef("loaded %s from the system folder, at its first use", info->szDll);
    return reinterpret_cast<FARPROC>(library);
}

FARPROC WINAPI OnFailure(unsigned, PDelayLoadInfo) { platform::EndOnLibraryFault(); }

}  // namespace

extern "C" {
PfnDliHook __pfnDliNotifyHook2 = BeforeLoading;
PfnDliHook __pfnDliFailureHook2 = OnFailure;
}
