// The three ANSI entry points that the compiler's start-up code imports
// (GetStartupInfoA for the window's show state; GetModuleHandleA and
// LoadLibraryA with the constant name of the compiler's own helper library,
// which is never there). The program's own code calls only the wide
// functions; serving these three through them keeps every ANSI text function
// out of the import table. Defining the import pointers here makes the
// linker take them instead of the system library's entries. Linked into
// the program alone.
#include <windows.h>

#include "platform/wide_text.h"

namespace {

VOID WINAPI StartupInfoFromWide(LPSTARTUPINFOA info) {
    STARTUPINFOW wide = {};
    wide.cb = sizeof wide;
    GetStartupInfoW(&wide);
    *info = STARTUPINFOA{};
    info->cb = sizeof *info;
    info->dwX = wide.dwX;
    info->dwY = wide.dwY;
    info->dwXSize = wide.dwXSize;
    info->dwYSize = wide.dwYSize;
    info->dwXCountChars = wide.dwXCountChars;
    info->dwYCountChars = wide.dwYCountChars;
    info->dwFillAttribute = wide.dwFillAttribute;
    info->dwFlags = wide.dwFlags;
    info->wShowWindow = wide.wShowWindow;
    info->hStdInput = wide.hStdInput;
    info->hStdOutput = wide.hStdOutput;
    info->hStdError = wide.hStdError;
}

HMODULE WINAPI ModuleHandleFromWide(LPCSTR name) {
    return GetModuleHandleW(name != nullptr ? platform::Wide(name).c_str() : nullptr);
}

HMODULE WINAPI LibraryFromWide(LPCSTR name) {
    return name != nullptr ? LoadLibraryW(platform::Wide(name).c_str()) : nullptr;
}

}  // namespace

extern "C" {
__attribute__((used)) void* g_startupInfo __asm__("__imp__GetStartupInfoA@4") =
    reinterpret_cast<void*>(&StartupInfoFromWide);
__attribute__((used)) void* g_moduleHandle __asm__("__imp__GetModuleHandleA@4") =
    reinterpret_cast<void*>(&ModuleHandleFromWide);
__attribute__((used)) void* g_loadLibrary __asm__("__imp__LoadLibraryA@4") =
    reinterpret_cast<void*>(&LibraryFromWide);
}
