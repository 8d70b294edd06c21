#include "log/log_replay.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "base/product.h"
#include "log/install_log.h"
#include "log/shortcut_folders.h"
#include "platform/file_attributes.h"
#include "platform/handles.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/registry_access.h"
#include "platform/run_log.h"
#include "platform/wide_text.h"

namespace {

// The file entry kinds, in the order each line is tested against them.
const char* const kFileKinds[] = {logentry::kFileCopy, logentry::kFileCopyX64,
                                  logentry::kFileCopyInd, logentry::kFileOverwrite,
                                  logentry::kFileDel};

constexpr char kShortcutExtension[] = ".lnk";

// The logged shortcut, resolved, when it may be deleted: a ".lnk" file in
// one of the folders where shortcuts are made. Empty for anything else, so
// that a log can't name a file elsewhere.
std::string DeletableShortcut(const char* logged, const std::vector<std::string>& folders) {
    // The installer logs full paths only; a relative one would depend on
    // the current folder.
    if (!platform::IsFullPath(logged)) return std::string();
    const std::string link = platform::FullPath(logged);
    const size_t n = sizeof kShortcutExtension - 1;
    if (link.size() <= n ||
        !platform::EqualsNoCase(link.substr(link.size() - n), kShortcutExtension))
        return std::string();
    for (const std::string& folder : folders)
        if (platform::IsInsideFolder(link, folder)) return link;
    return std::string();
}

// Removes a logged group folder and every folder above it that has become
// empty, when it lies below a programs folder: the climb stops below the
// programs folder (below the innermost one that holds it), at the first
// folder that can't go, and never starts for a folder elsewhere.
void RemoveGroupFolder(const char* logged, const std::vector<std::string>& programsFolders) {
    if (!platform::IsFullPath(logged)) return;
    std::vector<std::string> holders;
    std::string folder = platform::FullPath(logged);
    for (const std::string& programs : programsFolders)
        if (platform::IsInsideFolder(folder, programs)) holders.push_back(programs);
    if (holders.empty()) return;
    for (;;) {
        for (const std::string& programs : holders)
            if (!platform::IsInsideFolder(folder, programs)) return;
        if (!RemoveDirectoryW(platform::Wide(folder).c_str())) return;
        folder = platform::ParentFolder(folder);
    }
}

// Clears read-only and hidden first: DeleteFileA refuses a read-only file,
// and the product's files may have been shipped with either attribute.
bool DeleteProductFile(const std::string& path) {
    platform::ClearReadOnlyAndHidden(path);
    const bool deleted = DeleteFileW(platform::Wide(path).c_str()) != FALSE;
    if (deleted)
        runlog::Writef("deleted %s", path.c_str());
    else
        runlog::Writef("NOT deleted %s (%s)", path.c_str(), runlog::ErrorText(GetLastError()).c_str());
    return deleted;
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
        if (platform::FitsPathBuffer(link)) DeleteFileW(platform::Wide(link).c_str());
    }
    std::string programsFolder = ShellFolderValue(shellFolders, programs);
    if (programsFolder.empty()) return;
    std::string group = programsFolder + "\\" + product::kDefaultGroup + "\\";
    if (!platform::FitsPathBuffer(group)) return;
    DeleteMatching("*.*", group);
    RemoveDirectoryW(platform::Wide(group).c_str());
}

}  // namespace

void RemoveLoggedLinks(const std::string& logPath) {
    LogReader log = OpenLogForReading(logPath);
    if (!log) return;
    char line[kLogLineBufferSize];
    // Shortcuts first, so that a group folder holding only logged shortcuts
    // is empty by the time its "Made Dir: " entry is reached. Attributes are
    // left as they are: a shortcut the user made read-only stays.
    const std::vector<std::string> shortcutFolders = ShortcutFolders();
    while (ReadLogLine(log.get(), line)) {
        if (const char* logged = EntryArgument(line, logentry::kShellLink)) {
            const std::string link = DeletableShortcut(logged, shortcutFolders);
            if (!link.empty() && DeleteFileW(platform::Wide(link).c_str()))
                runlog::Writef("deleted shortcut %s", link.c_str());
        }
    }
    log->Rewind();
    const std::vector<std::string> programsFolders = ProgramsFolders();
    while (ReadLogLine(log.get(), line))
        if (const char* folder = EntryArgument(line, logentry::kMadeDir))
            RemoveGroupFolder(folder, programsFolders);
}

void RemoveLoggedFiles(const std::string& logPath, const std::string& folder, const char* kind) {
    LogReader log = OpenLogForReading(logPath);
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
    log->Rewind();
    while (ReadLogLine(log.get(), line)) {
        if (const char* sub = EntryArgument(line, logentry::kMakeDir)) {
            // Only a folder below the one replayed: not it, nor one above.
            const std::string path = platform::PathInsideFolder(folder, sub);
            if (!path.empty() && RemoveDirectoryW(platform::Wide(path).c_str()))
                runlog::Writef("removed folder %s", path.c_str());
        }
    }
}

int DeleteMatching(const std::string& name, const std::string& folder) {
    // The pattern's folder part is resolved and has to stay inside folder;
    // FindFirstFileA reports bare file names, which are put behind it.
    std::string searchFolder;
    std::string mask;
    if (!platform::SplitPatternInsideFolder(folder, name, &searchFolder, &mask)) return 0;
    WIN32_FIND_DATAW found;
    platform::FindHandle find(FindFirstFileW(platform::Wide(searchFolder + '\\' + mask).c_str(), &found));
    if (!find) return 0;

    int deleted = 0;
    do {
        // Folders (".", ".." and real ones) are never deleted, and their
        // attributes are left alone: "." and ".." name the searched folder
        // and its parent, such as the user's programs folder.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::string path = searchFolder + '\\' + platform::Narrow(found.cFileName);
        if (platform::FitsPathBuffer(path) && platform::IsInsideFolder(path, folder) &&
            DeleteProductFile(path))
            ++deleted;
    } while (FindNextFileW(find.get(), &found));
    return deleted;
}

void RemoveStandardShortcuts() {
    platform::RegKey common;
    if (OpenRegKey(HKEY_LOCAL_MACHINE, product::kShellFoldersKey, KEY_QUERY_VALUE,
                   common.receive()) == ERROR_SUCCESS)
        SweepShellFolders(common.get(), product::kCommonStartup, product::kCommonDesktop,
                          product::kCommonPrograms);
    common.reset();

    std::string profile;
    for (DWORD index = 0; EnumRegSubkey(HKEY_USERS, index, &profile); ++index) {
        // Another user's profile refuses full access to a non-administrator;
        // it is skipped like a profile without Shell Folders.
        platform::RegKey user;
        if (OpenRegKey(HKEY_USERS, profile, KEY_ALL_ACCESS, user.receive()) != ERROR_SUCCESS)
            continue;
        platform::RegKey shellFolders;
        if (OpenRegKey(user.get(), product::kShellFoldersKey, KEY_ALL_ACCESS,
                       shellFolders.receive()) == ERROR_SUCCESS)
            SweepShellFolders(shellFolders.get(), product::kUserStartup, product::kUserDesktop,
                              product::kUserPrograms);
    }
}
