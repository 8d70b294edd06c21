#include "uninstall/log_replay.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "app/product.h"
#include "log/install_log.h"
#include "platform/file_attributes.h"
#include "platform/handles.h"
#include "platform/paths.h"

namespace {

// The file entry kinds, in the order each line is tested against them.
const char* const kFileKinds[] = {logentry::kFileCopy, logentry::kFileCopyX64,
                                  logentry::kFileCopyInd, logentry::kFileOverwrite,
                                  logentry::kFileDel};

// Removes folder and every folder above it that has become empty; stops at
// the first that can't go (not empty, or the top of the drive).
void RemoveFolderAndEmptyParents(std::string folder) {
    while (!folder.empty() && RemoveDirectoryA(folder.c_str())) folder = platform::ParentFolder(folder);
}

// The folder as the head of a path: empty stays empty (a path relative to
// the current folder), otherwise it ends with a separator.
std::string PathHead(const std::string& folder) {
    return folder.empty() ? folder : platform::WithSeparator(folder);
}

// Clears read-only and hidden first: DeleteFileA refuses a read-only file,
// and the product's files may have been shipped with either attribute.
bool DeleteProductFile(const std::string& path) {
    platform::ClearReadOnlyAndHidden(path);
    return DeleteFileA(path.c_str()) != FALSE;
}

// A Shell Folders value, at most 511 characters; empty when missing.
std::string ShellFolderValue(HKEY key, const char* name) {
    char value[512] = {0};
    DWORD size = sizeof value - 1;  // the last byte keeps an unterminated value ended
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) !=
        ERROR_SUCCESS)
        return std::string();
    return value;
}

// Deletes the default-named shortcut and program group below the three
// Shell Folders values of one key. A folder whose path with the appended
// name wouldn't fit a path buffer is left alone.
void SweepShellFolders(HKEY shellFolders, const char* startup, const char* desktop,
                       const char* programs) {
    const std::string linkName = std::string("\\") + product::kName + ".lnk";
    for (const char* valueName : {startup, desktop}) {
        std::string folder = ShellFolderValue(shellFolders, valueName);
        if (folder.empty()) continue;
        std::string link = folder + linkName;
        if (platform::FitsPathBuffer(link)) DeleteFileA(link.c_str());
    }
    std::string programsFolder = ShellFolderValue(shellFolders, programs);
    if (programsFolder.empty()) return;
    std::string group = programsFolder + "\\" + product::kDefaultGroup + "\\";
    if (!platform::FitsPathBuffer(group)) return;
    DeleteMatching("*.*", group);
    RemoveDirectoryA(group.c_str());
}

}  // namespace

void RemoveLoggedLinks(const std::string& logPath) {
    LogFile log = OpenLogForReading(logPath);
    if (!log) return;
    char line[kLogLineBufferSize];
    // Shortcuts first, so that a group folder holding only logged shortcuts
    // is empty by the time its "Made Dir: " entry is reached. Attributes are
    // left as they are: a shortcut the user made read-only stays.
    while (ReadLogLine(log.get(), line))
        if (const char* link = EntryArgument(line, logentry::kShellLink)) DeleteFileA(link);
    rewind(log.get());
    while (ReadLogLine(log.get(), line))
        if (const char* folder = EntryArgument(line, logentry::kMadeDir))
            RemoveFolderAndEmptyParents(folder);
}

void RemoveLoggedFiles(const std::string& logPath, const std::string& folder, const char* kind) {
    LogFile log = OpenLogForReading(logPath);
    if (!log) return;
    const char* const* kinds = kFileKinds;
    size_t kindCount = sizeof kFileKinds / sizeof kFileKinds[0];
    if (kind != nullptr) {
        kinds = &kind;
        kindCount = 1;
    }

    char line[kLogLineBufferSize];
    while (ReadLogLine(log.get(), line)) {
        for (size_t i = 0; i < kindCount; ++i) {
            if (EntryArgument(line, kinds[i]) == nullptr) continue;
            // Empty when the remark cut reaches into the prefix: names nothing.
            std::string name = RemovalName(line, kinds[i]);
            if (!name.empty()) DeleteMatching(name, folder);
        }
    }
    // Folders after all files, in file order and one attempt each: an outer
    // folder listed before its inner one is still occupied when tried.
    rewind(log.get());
    while (ReadLogLine(log.get(), line))
        if (const char* sub = EntryArgument(line, logentry::kMakeDir))
            RemoveDirectoryA((folder + "\\" + sub).c_str());
}

int DeleteMatching(const std::string& name, const std::string& folder) {
    const std::string head = PathHead(folder);
    const std::string search = head + name;
    if (!platform::FitsPathBuffer(search)) return 0;
    WIN32_FIND_DATAA found;
    platform::FindHandle find(FindFirstFileA(search.c_str(), &found));
    if (!find) return 0;

    // FindFirstFileA reports bare file names; the subfolder part of the
    // pattern has to be put back in front of each.
    const std::string matchHead = head + platform::FolderPartWithSeparator(name);
    int deleted = 0;
    do {
        // Folders (".", ".." and real ones) are never deleted, and their
        // attributes are left alone: "." and ".." name the searched folder
        // and its parent, such as the user's programs folder.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string path = matchHead + found.cFileName;
        if (platform::FitsPathBuffer(path) && DeleteProductFile(path)) ++deleted;
    } while (FindNextFileA(find.get(), &found));
    return deleted;
}

void RemoveStandardShortcuts() {
    platform::RegKey common;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, product::kShellFoldersKey, 0, KEY_QUERY_VALUE,
                      common.receive()) == ERROR_SUCCESS)
        SweepShellFolders(common.get(), product::kCommonStartup, product::kCommonDesktop,
                          product::kCommonPrograms);
    common.reset();

    char profile[512];
    for (DWORD index = 0; RegEnumKeyA(HKEY_USERS, index, profile, sizeof profile) == ERROR_SUCCESS;
         ++index) {
        // Another user's profile refuses full access to a non-administrator;
        // it is skipped like a profile without Shell Folders.
        platform::RegKey user;
        if (RegOpenKeyExA(HKEY_USERS, profile, 0, KEY_ALL_ACCESS, user.receive()) != ERROR_SUCCESS)
            continue;
        platform::RegKey shellFolders;
        if (RegOpenKeyExA(user.get(), product::kShellFoldersKey, 0, KEY_ALL_ACCESS,
                          shellFolders.receive()) == ERROR_SUCCESS)
            SweepShellFolders(shellFolders.get(), product::kUserStartup, product::kUserDesktop,
                              product::kUserPrograms);
    }
}
