#include <windows.h>

#include "base/exit_codes.h"
#include "framework/win_app.h"
#include "platform/library_fault.h"
#include "platform/system_library.h"

// The run-time library's own entry point, which builds the process-wide
// objects and then calls WinMain.
extern "C" int WinMainCRTStartup();

// The process's entry point (named to the linker in CMakeLists.txt). The
// library search is restricted before any other code of the program runs:
// the run-time start-up, the constructors of the process-wide objects and
// WinMain all come after it (only the run-time library's thread-storage
// callbacks, which load nothing, run earlier). The system calls it with a
// stack aligned to 4 bytes only, hence the realignment.
extern "C" __attribute__((force_align_arg_pointer)) int ProcessEntry() {
    platform::SetLibraryFaultExit(exitcode::kFailure, nullptr);
    platform::RestrictLibrarySearch();
    return WinMainCRTStartup();
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return RunApplication(instance);
}
