#include "linux_link.h"

#include <windows.h>

#include "platform/handles.h"

namespace testing_support {

namespace {

// Wine's own export: the Linux path of a Windows one.
std::string UnixName(const std::string& path) {
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixFileName>(
        GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name"));
    if (unixName == nullptr) return std::string();
    wchar_t wide[MAX_PATH] = {0};
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    char* name = unixName(wide);
    if (name == nullptr) return std::string();
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// A Linux path in double quotes for /bin/ln's command line.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

bool MakeLinuxLink(const std::string& target, const std::string& link) {
    const std::string unixTarget = UnixName(target);
    // The link doesn't exist yet: its folder's Linux name and its own name.
    const size_t slash = link.find_last_of('\\');
    if (unixTarget.empty() || slash == std::string::npos) return false;
    const std::string unixFolder = UnixName(link.substr(0, slash));
    if (unixFolder.empty()) return false;
    std::string commandLine = "Z:\\bin\\ln -s " + Quoted(unixTarget) + " " +
                              Quoted(unixFolder + "/" + link.substr(slash + 1));
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return false;
    platform::KernelHandle process(started.hProcess);
    platform::KernelHandle thread(started.hThread);
    // Wine doesn't always report a Linux program's end: look for the link.
    for (int i = 0; i < 200; ++i) {
        if (GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        Sleep(25);
    }
    return false;
}

}  // namespace testing_support
