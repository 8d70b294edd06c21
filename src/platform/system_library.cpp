#include "platform/system_library.h"

#include <windows.h>

#include <cstring>

#include "platform/wide_text.h"

namespace platform {

namespace {

typedef BOOL(WINAPI* SetDefaultDllDirectoriesFn)(DWORD);
typedef BOOL(WINAPI* SetDllDirectoryFn)(LPCWSTR);

// Libraries that are not on Windows' list of known DLLs (which are always
// taken from the system folder) and that the system loads by name into a
// program that shows windows, reads the registry and uses the shell.
const char* const kLoadedByTheSystem[] = {
    "uxtheme.dll", "dwmapi.dll", "propsys.dll", "cryptbase.dll", "userenv.dll", "version.dll",
};

FARPROC Kernel32Entry(const char* name) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel != nullptr ? GetProcAddress(kernel, name) : nullptr;
}

// The system folder followed by "\" and name in path; false when it doesn't
// fit.
bool SystemFolderPath(const char* name, wchar_t (&path)[MAX_PATH]) {
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    const std::wstring wide = Wide(name);
    if (n == 0 || n + 1 + wide.size() >= MAX_PATH) return false;
    path[n] = L'\\';
    memcpy(path + n + 1, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    return true;
}

}  // namespace

void RestrictLibrarySearch() {
    // Resolved at run time: an import the system lacks would keep the
    // program from starting at all.
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(Kernel32Entry("SetDefaultDllDirectories")));
    if (setDefault != nullptr && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    RestrictLibrarySearchOfOlderSystems();
}

void RestrictLibrarySearchOfOlderSystems() {
    auto setDirectory = reinterpret_cast<SetDllDirectoryFn>(
        reinterpret_cast<void*>(Kernel32Entry("SetDllDirectoryW")));
    if (setDirectory != nullptr) setDirectory(L"");  // "" takes the current folder out
    // The program's own folder still comes first in the search of these
    // systems. Loaded for the rest of the process on purpose.
    for (const char* name : kLoadedByTheSystem) LoadSystemLibrary(name).release();
}

Module LoadSystemLibrary(const char* name) {
    wchar_t path[MAX_PATH];
    if (!SystemFolderPath(name, path)) return Module();
    HMODULE library = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Systems without the search flags refuse them as an invalid parameter.
    // Loaded by its full path with the altered search, so that its own
    // dependencies are looked for in the system folder first, not beside
    // the program.
    if (library == nullptr && GetLastError() == ERROR_INVALID_PARAMETER)
        library = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return Module(library);
}

bool SystemHasLibrary(const std::string& name) {
    wchar_t path[MAX_PATH];
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos ||
        !SystemFolderPath(name.c_str(), path))
        return false;
    // By its full path: Wine's image-resource loads ignore the search flags.
    HMODULE library = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // Before Vista there are no image-resource loads; a data file does as well.
    if (library == nullptr && GetLastError() == ERROR_INVALID_PARAMETER)
        library = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return Module(library).valid();
}

}  // namespace platform
