/*
 * Finds the running executable's path and folder, and looks up a kernel32 function at run time.
 */
#include "base/setup_state.h"

#include "platform/wide_text.h"

std::string ModulePath() {
    wchar_t path[MAX_PATH + 1] = {0};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut short; it counts as a failure, which makes
    // ModuleFolder empty too.
    if (n == 0 || n >= MAX_PATH) return std::string();
    return platform::Narrow(path, n);
}

std::string ModuleFolder() {
    std::string path = ModulePath();
    size_t pos = path.rfind('\\');
    return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

IsWow64ProcessFn LookUpWow64Probe() {
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    if (kernel == nullptr) return nullptr;
    return reinterpret_cast<IsWow64ProcessFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
}
