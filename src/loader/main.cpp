#include <windows.h>

#include "loader/loader_run.h"
#include "platform/system_library.h"

// The run-time library's entry point (its Unicode start-up, -municode),
// which builds the process-wide objects and then calls wWinMain.
extern "C" int WinMainCRTStartup();

// The process's entry point (named to the linker): the library search is
// restricted to the system folder before any other code runs, as in
// setup.exe (src/app/main.cpp), since a downloaded bundle usually lies in a
// folder of downloads where anyone may have left a library.
extern "C" __attribute__((force_align_arg_pointer)) int LoaderEntry() {
    platform::RestrictLibrarySearch();
    return WinMainCRTStartup();
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { return loader::RunLoader(instance); }
