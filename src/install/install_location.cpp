/*
 * Looks up folders and system state afresh on each call, keeping no results. The two folder
 * lookups that have a fallback take the registry value first, derive a path only when it is empty,
 * and finish by dropping a trailing backslash, so both sources give the same form. The WOW64
 * answer depends on g_setup.wow64Probe being set beforehand.
 */
#include "install/install_location.h"

#include <windows.h>

#include "base/product.h"
#include "base/setup_state.h"
#include "platform/registry_access.h"
#include "platform/wide_text.h"

namespace {
void DropTrailingBackslash(std::string* path) {
    if (!path->empty() && path->back() == '\\') path->pop_back();
}
}  // namespace

std::string PreviousInstallDir() {
    std::string dir = ReadRegString(HKEY_LOCAL_MACHINE, product::kProductKey, product::kPathValue);
    if (dir.empty()) {
        std::string appPath = ReadRegString(HKEY_LOCAL_MACHINE, product::kAppPathKey, "");
        size_t pos = appPath.find(product::kMainExeSuffix);
        // "D:\Apps\Tavlo6.exe" gives "D:\Apps"; without the suffix, dir stays empty.
        if (pos != std::string::npos) dir = appPath.substr(0, pos);
    }
    DropTrailingBackslash(&dir);
    return dir;
}

std::string DefaultProgramFilesDir() {
    std::string dir = ReadRegString(HKEY_LOCAL_MACHINE, product::kCurrentVersionKey,
                                    product::kProgramFilesValue);
    if (dir.empty()) {
        wchar_t windows[MAX_PATH] = {0};
        UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
        // A result this large is the size needed, not a length written, so the buffer's content is
        // not used.
        if (n >= MAX_PATH) windows[0] = L'\0';
        dir = platform::Narrow(windows);
        size_t slash = dir.find('\\');
        // Keeps the backslash: "C:\Windows" becomes "C:\", then "C:\Program Files".
        if (slash != std::string::npos) dir.resize(slash + 1);
        dir += "Program Files";
    }
    DropTrailingBackslash(&dir);
    return dir;
}

bool RunningOnWow64() {
    if (g_setup.wow64Probe == nullptr) return false;
    BOOL wow64 = FALSE;
    // If the call fails, wow64 keeps its FALSE.
    g_setup.wow64Probe(GetCurrentProcess(), &wow64);
    return wow64 != FALSE;
}

const char* ShellFolderValueName(ShellFolder kind, bool allUsers) {
    switch (kind) {
    case ShellFolder::kPrograms: return allUsers ? product::kCommonPrograms : product::kUserPrograms;
    case ShellFolder::kDesktop: return allUsers ? product::kCommonDesktop : product::kUserDesktop;
    case ShellFolder::kStartup: return allUsers ? product::kCommonStartup : product::kUserStartup;
    }
    return "";
}

std::string ShellFolderPath(ShellFolder kind, bool allUsers) {
    // Root key and value name must follow the same allUsers.
    return ReadRegString(allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                         product::kShellFoldersKey, ShellFolderValueName(kind, allUsers));
}
