#include "log/log_replay.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/product.h"
#include "base/setup_state.h"
#include "log/install_log.h"
#include "log/shortcut_folders.h"
#include "platform/deferred_ops.h"
#include "platform/file_attributes.h"
#include "platform/folder_identity.h"
#include "platform/handles.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/registry_access.h"
#include "platform/run_log.h"
#include "log/shortcut_folders.h"
#include "log/standard_shortcut_places.h"
#include "framework/string_table.h"
#include "platform/reparse_points.h"
#include "platform/wide_text.h"
#include "resources/resource.h"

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
    // A group folder swapped for a link would lead the deletion elsewhere.
    for (const std::string& folder : folders)
        if (platform::IsInsideFolder(link, folder) && !platform::LinkBelow(folder, link)) return link;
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
        if (platform::IsReparsePoint(folder) || !RemoveDirectoryW(platform::Wide(folder).c_str())) return;
        folder = platform::ParentFolder(folder);
    }
}

// Clears read-only and hidden first: DeleteFileA refuses a read-only file,
// and the product's files may have been shipped with either attribute.
bool DeleteProductFile(const std::string& path, bool atRestart) {
    platform::ClearReadOnlyAndHidden(path);
    const bool deleted = DeleteFileW(platform::Wide(path).c_str()) != FALSE;
    const DWORD error = GetLastError();
    if (deleted) {
        runlog::Writef("deleted %s", path.c_str());
    } else {
        runlog::Writef("NOT deleted %s (%s)", path.c_str(), runlog::ErrorText(error).c_str());
        // A file gone meanwhile needs nothing at the restart.
        if (atRestart && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
            (g_setup.uninstallerInUse.empty() || !platform::SamePath(path, g_setup.uninstallerInUse)) &&
            DeleteAtRestart(path)) {
            runlog::Writef("  %s is deleted at the next start of Windows", path.c_str());
            g_setup.removalLeftForRestart = true;
        }
    }
    return deleted;
}

// The shortcut files the installer makes in a program group: nothing else
// in a folder of that name is the program's to delete.
std::vector<std::string> GroupShortcutNames() {
    std::vector<std::string> names;
    for (UINT id : {IDS_PRODUCT_NAME, IDS_HELP_LINK, IDS_README_LINK, IDS_UNINSTALL_LINK})
        names.push_back(LoadEnglishString(id) + kShortcutExtension);
    return names;
}

// Deletes folder\name when it is a plain file reached without a link or
// junction below folder (folder itself is trusted by the caller).
void DeleteOwnShortcut(const std::string& folder, const std::string& name) {
    const std::string link = folder + "\\" + name;
    if (!platform::FitsPathBuffer(link) || platform::LinkBelow(folder, link)) return;
    if (DeleteFileW(platform::Wide(link).c_str()))
        runlog::Writef("deleted shortcut %s", link.c_str());
}

// The default-named shortcut in the startup and desktop folders and the
// program group's shortcuts of one profile; the group folder goes when that
// empties it. A group folder that is a link or junction is left alone.
void SweepPlaces(const ShortcutPlaces& places, const std::vector<std::string>& groupNames) {
    const std::string linkName = std::string(product::kName) + kShortcutExtension;
    for (const std::string* folder : {&places.startup, &places.desktop})
        if (!folder->empty()) DeleteOwnShortcut(*folder, linkName);
    if (places.programs.empty()) return;
    const std::string group = places.programs + "\\" + product::kDefaultGroup;
    if (!platform::FitsPathBuffer(group) || platform::LinkBelow(places.programs, group)) return;
    for (const std::string& name : groupNames) DeleteOwnShortcut(group, name);
    if (RemoveDirectoryW(platform::Wide(group).c_str()))
        runlog::Writef("removed folder %s", group.c_str());
}

}  // namespace

void RemoveLoggedLinks(const std::string& logPath, const std::vector<std::string>& keep) {
    LogReader log = OpenLogForReading(logPath);
    if (!log) return;
    std::vector<std::string> kept;
    for (const std::string& link : keep) kept.push_back(platform::FullPath(link));
    char line[kLogLineBufferSize];
    // Shortcuts first, so that a group folder holding only logged shortcuts
    // is empty by the time its "Made Dir: " entry is reached. Attributes are
    // left as they are: a shortcut the user made read-only stays.
    const std::vector<std::string> shortcutFolders = ShortcutFolders();
    while (ReadLogLine(log.get(), line)) {
        if (const char* logged = EntryArgument(line, logentry::kShellLink)) {
            const std::string link = DeletableShortcut(logged, shortcutFolders);
            const bool spared = std::any_of(kept.begin(), kept.end(), [&](const std::string& k) {
                return platform::EqualsNoCase(k, link);
            });
            if (!link.empty() && !spared && DeleteFileW(platform::Wide(link).c_str()))
                runlog::Writef("deleted shortcut %s", link.c_str());
        }
    }
    log->Rewind();
    const std::vector<std::string> programsFolders = ProgramsFolders();
    while (ReadLogLine(log.get(), line))
        if (const char* folder = EntryArgument(line, logentry::kMadeDir))
            RemoveGroupFolder(folder, programsFolders);
}

void RemoveLoggedFiles(const std::string& logPath, const std::string& folder, const char* kind,
                       bool atRestart) {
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
            if (!name.empty()) DeleteMatching(name, folder, atRestart);
        }
    }
    // Folders after all files, in file order and one attempt each: an outer
    // folder listed before its inner one is still occupied when tried.
    log->Rewind();
    while (ReadLogLine(log.get(), line)) {
        if (const char* sub = EntryArgument(line, logentry::kMakeDir)) {
            // Only a folder below the one replayed: not it, nor one above.
            const std::string path = platform::PathInsideFolder(folder, sub);
            // RemoveDirectory would remove a junction put in the folder's place.
            if (path.empty() || platform::LinkBelow(folder, path)) continue;
            if (RemoveDirectoryW(platform::Wide(path).c_str()))
                runlog::Writef("removed folder %s", path.c_str());
            else if (atRestart && g_setup.removalLeftForRestart && platform::FolderExists(path) &&
                     DeleteAtRestart(path))
                runlog::Writef("  folder %s is removed at the next start of Windows", path.c_str());
        }
    }
}

int DeleteMatching(const std::string& name, const std::string& folder, bool atRestart) {
    // The pattern's folder part is resolved and has to stay inside folder;
    // FindFirstFileA reports bare file names, which are put behind it.
    std::string searchFolder;
    std::string mask;
    if (!platform::SplitPatternInsideFolder(folder, name, &searchFolder, &mask)) return 0;
    // Never through a link or junction: whoever may change the folder could
    // have put one in place of the folder or of a subfolder, and every
    // deletion would then land where it points.
    if (platform::IsReparsePoint(folder) ||
        (platform::IsInsideFolder(searchFolder, folder) && platform::LinkBelow(folder, searchFolder))) {
        runlog::Writef("NOT deleted %s in %s: a link or junction is on the way", mask.c_str(),
                       searchFolder.c_str());
        return 0;
    }
    WIN32_FIND_DATAW found;
    platform::FindHandle find(FindFirstFileW(platform::Wide(searchFolder + '\\' + mask).c_str(), &found));
    if (!find) return 0;

    int deleted = 0;
    do {
        // Folders (".", ".." and real ones) are never deleted, and their
        // attributes are left alone: "." and ".." name the searched folder
        // and its parent, such as the user's programs folder.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // A file link is left alone too: clearing its attributes could reach
        // the file it points to.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        const std::string path = searchFolder + '\\' + platform::Narrow(found.cFileName);
        if (platform::FitsPathBuffer(path) && platform::IsInsideFolder(path, folder) &&
            DeleteProductFile(path, atRestart))
            ++deleted;
    } while (FindNextFileW(find.get(), &found));
    return deleted;
}

void RemoveStagingFolder(const std::string& installDir) {
    const std::string staging = platform::PathInsideFolder(installDir, product::kStagingFolderName);
    if (staging.empty() || platform::LinkBelow(installDir, staging)) return;
    DeleteMatching(std::string(product::kStagingFolderName) + "\\*", installDir);
    if (RemoveDirectoryW(platform::Wide(staging).c_str())) runlog::Writef("removed folder %s", staging.c_str());
}

void RemoveStandardShortcuts(bool machineScope) {
    const std::vector<std::string> groupNames = GroupShortcutNames();
    for (const ShortcutPlaces& places : StandardShortcutPlaces(machineScope)) SweepPlaces(places, groupNames);
}
