// TEMPORARY stand-in for the log replay operations, so that the uninstall
// driver builds and can be tested before the real replay is merged. Drop
// this file when log_replay.cpp arrives; nothing else depends on it.
#include "uninstall/log_replay.h"

#include <windows.h>

#include "app/product.h"
#include "log/install_log.h"
#include "platform/handles.h"
#include "platform/paths.h"

namespace {

const char* const kFileKinds[] = {logentry::kFileCopy, logentry::kFileCopyX64, logentry::kFileCopyInd,
                                  logentry::kFileOverwrite, logentry::kFileDel};

// The Shell Folders value, or empty.
std::string ShellFolder(HKEY shellFolders, const char* name) {
    // The size passed is 511 of the 512 zeroed bytes, so a value stored without its terminator
    // still ends inside the buffer.
    char value[512] = {0};
    DWORD size = sizeof value - 1;
    RegQueryValueExA(shellFolders, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    return value;
}

void RemoveDefaultItems(HKEY shellFolders, const char* startup, const char* desktop,
                        const char* programs) {
    const std::string linkName = std::string(product::kName) + ".lnk";
    for (const char* name : {startup, desktop}) {
        std::string folder = ShellFolder(shellFolders, name);
        if (!folder.empty()) DeleteFileA(platform::JoinPath(folder, linkName).c_str());
    }
    std::string folder = ShellFolder(shellFolders, programs);
    if (folder.empty()) return;
    std::string group = platform::JoinPath(folder, product::kName) + "\\";
    // The pattern takes files only: a subfolder in the group makes RemoveDirectoryA fail, and the
    // group stays. "*.*" also matches names without a dot.
    DeleteMatching("*.*", group);
    RemoveDirectoryA(group.c_str());
}

}  // namespace

void RemoveLoggedLinks(const std::string& logPath) {
    FILE* log = OpenLogForReading(logPath);
    if (log == nullptr) return;
    char line[kLogLineBufferSize];
    while (ReadLogLine(log, line))
        if (const char* link = EntryArgument(line, logentry::kShellLink)) DeleteFileA(link);
    // Links go in a pass of their own because a folder that still holds one can't be removed, and
    // the log may name the folder first.
    rewind(log);
    while (ReadLogLine(log, line)) {
        const char* made = EntryArgument(line, logentry::kMadeDir);
        if (made == nullptr) continue;
        // Climbs until a removal fails. With C:\A\B logged and another file in C:\A, B goes, C:\A
        // is refused and the loop ends. A folder already gone fails too, so its parents aren't
        // tried for that entry.
        for (std::string folder = made; !folder.empty() && RemoveDirectoryA(folder.c_str());)
            folder = platform::ParentFolder(folder);
    }
    fclose(log);
}

void RemoveLoggedFiles(const std::string& logPath, const std::string& folder, const char* kind) {
    FILE* log = OpenLogForReading(logPath);
    if (log == nullptr) return;
    char line[kLogLineBufferSize];
    while (ReadLogLine(log, line)) {
        for (const char* prefix : kFileKinds) {
            // kind is compared by its text, not its address, so an equal string from elsewhere
            // selects the same entries.
            if (kind != nullptr && std::string(kind) != prefix) continue;
            if (EntryArgument(line, prefix) != nullptr) DeleteMatching(RemovalName(line, prefix), folder);
        }
    }
    // Files go before folders, as in RemoveLoggedLinks. A parent logged before its subfolder is
    // refused while the subfolder is still there, and stays.
    rewind(log);
    while (ReadLogLine(log, line))
        if (const char* dir = EntryArgument(line, logentry::kMakeDir))
            RemoveDirectoryA((folder + "\\" + dir).c_str());
    fclose(log);
}

int DeleteMatching(const std::string& name, const std::string& folder) {
    const std::string base = folder.empty() ? std::string() : platform::WithSeparator(folder);
    const std::string pattern = base + name;
    if (!platform::FitsPathBuffer(pattern)) return 0;
    // The search returns bare file names, so the subfolder in name has to be put back: for folder
    // C:\P and name sub\*.dll, a match a.dll becomes C:\P\sub\a.dll.
    const std::string prefix = base + platform::FolderPartWithSeparator(name);
    WIN32_FIND_DATAA found;
    platform::FindHandle search(FindFirstFileA(pattern.c_str(), &found));
    if (!search) return 0;
    int deleted = 0;
    do {
        std::string path = prefix + found.cFileName;
        // In a do-while loop continue goes to the condition, so the search still moves on to the
        // next match.
        if (!platform::FitsPathBuffer(path)) continue;
        DWORD attributes = GetFileAttributesA(path.c_str());
        SetFileAttributesA(path.c_str(), attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        // DeleteFileA fails on a folder, "." and ".." included, so such matches don't count.
        if (DeleteFileA(path.c_str())) ++deleted;
    } while (FindNextFileA(search.get(), &found));
    return deleted;
}

void RemoveStandardShortcuts() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, product::kShellFoldersKey, 0, KEY_QUERY_VALUE, &key) ==
        ERROR_SUCCESS) {
        platform::RegKey common(key);
        RemoveDefaultItems(common.get(), product::kCommonStartup, product::kCommonDesktop,
                           product::kCommonPrograms);
    }
    char profile[512];
    // Nothing here adds or removes a key directly under HKEY_USERS, so a plain count of the index
    // will do; a profile skipped by continue still advances it.
    for (DWORD index = 0; RegEnumKeyA(HKEY_USERS, index, profile, sizeof profile) == ERROR_SUCCESS;
         ++index) {
        HKEY user = nullptr;
        if (RegOpenKeyExA(HKEY_USERS, profile, 0, KEY_ALL_ACCESS, &user) != ERROR_SUCCESS) continue;
        platform::RegKey userKey(user);
        HKEY folders = nullptr;
        if (RegOpenKeyExA(userKey.get(), product::kShellFoldersKey, 0, KEY_ALL_ACCESS, &folders) !=
            ERROR_SUCCESS)
            continue;
        platform::RegKey shellFolders(folders);
        RemoveDefaultItems(shellFolders.get(), product::kUserStartup, product::kUserDesktop,
                           product::kUserPrograms);
    }
}
