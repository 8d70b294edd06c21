/*
 * Works out folders from the registry and the shell, with a computed path to fall back on where
 * the first source gives nothing. An empty string stands for "not known". The installation and
 * program-files folders lose a trailing backslash before they are returned, so that callers can
 * append suffixes that begin with one; a Shell Folders value is returned as read.
 */
#include "install/install_location.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "base/product.h"
#include "base/setup_state.h"
#include "platform/registry_access.h"
#include "platform/wide_text.h"

namespace {
// Takes off one backslash at most, and from a drive root too: "D:\" becomes "D:", to which "\Name"
// can still be added.
void DropTrailingBackslash(std::string* path) {
    if (!path->empty() && path->back() == '\\') path->pop_back();
}
}  // namespace

HKEY ProductRoot(bool machineScope) { return machineScope ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

std::string PreviousInstallDir() { return RegisteredInstallDir(ProductRoot(g_setup.machineScope)); }

std::string RegisteredInstallDir(HKEY root) {
    std::string dir = ReadRegString(root, product::kProductKey, product::kPathValue);
    if (dir.empty()) {
        std::string appPath = ReadRegString(root, product::kAppPathKey, "");
        // "C:\Apps\T\Tavlo6.exe" gives "C:\Apps\T"; a path without that suffix leaves dir empty,
        // which counts as no installation.
        size_t pos = appPath.find(product::kMainExeSuffix);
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
        // A result of MAX_PATH or more is the buffer size needed, not a length, so the buffer
        // holds no path to use.
        if (n >= MAX_PATH) windows[0] = L'\0';
        dir = platform::Narrow(windows);
        size_t slash = dir.find('\\');
        // Keeps the drive and its backslash: "C:\Windows" has it at 2, is cut to 3 characters and
        // ends as "C:\Program Files".
        if (slash != std::string::npos) dir.resize(slash + 1);
        dir += "Program Files";
    }
    DropTrailingBackslash(&dir);
    return dir;
}

namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path != nullptr) folder = platform::Narrow(path);
    // Needed whether or not the call succeeded; a null pointer is ignored.
    CoTaskMemFree(path);
    DropTrailingBackslash(&folder);
    return folder;
}

}  // namespace

std::string UserProgramFilesDir() {
    std::string folder = KnownFolder(FOLDERID_UserProgramFiles);
    if (!folder.empty()) return folder;
    // Wine 8 answers E_INVALIDARG for this folder; Windows 7 and later
    // place it here.
    folder = KnownFolder(FOLDERID_LocalAppData);
    // An empty folder stays empty, since "\Programs" alone would mean the current drive's root.
    return folder.empty() ? folder : folder + "\\Programs";
}

std::string DefaultParentFolder(bool allUsers) {
    return allUsers ? DefaultProgramFilesDir() : UserProgramFilesDir();
}

bool RunningOnWow64() {
    if (g_setup.wow64Probe == nullptr) return false;
    // Preset, so that a probe that fails without setting it counts as false.
    BOOL wow64 = FALSE;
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
    return ReadRegString(allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                         product::kShellFoldersKey, ShellFolderValueName(kind, allUsers));
}
