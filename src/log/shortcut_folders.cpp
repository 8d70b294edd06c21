#include "log/shortcut_folders.h"

#include "base/product.h"
#include "log/standard_shortcut_places.h"
#include "platform/handles.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/registry_access.h"

namespace {

// The Shell Folders value names of one kind of folder.
// The Shell Folders value names of one kind of folder, and its member in a
// profile's places.
struct FolderKind {
    const char* commonValue;
    const char* userValue;
    std::string ShortcutPlaces::*place;
};

const FolderKind kPrograms = {product::kCommonPrograms, product::kUserPrograms, &ShortcutPlaces::programs};
const FolderKind kDesktop = {product::kCommonDesktop, product::kUserDesktop, &ShortcutPlaces::desktop};
const FolderKind kStartup = {product::kCommonStartup, product::kUserStartup, &ShortcutPlaces::startup};

// A folder counts only as a full path below a drive's root: a value such
// as "C:\" or a relative one would let a log reach anything.
void AddFolder(const std::string& folder, std::vector<std::string>* folders) {
    if (!platform::IsFullPath(folder)) return;
    const std::string full = platform::FullPath(folder);
    if (full.empty() || platform::ParentFolder(full).empty()) return;
    for (const std::string& known : *folders)
        if (platform::EqualsNoCase(known, full)) return;
    folders->push_back(full);
}

// The values of one Shell Folders key: the "Common ..." names for all users.
void AddValues(HKEY root, const std::string& subkey, bool common,
               const std::vector<FolderKind>& kinds, std::vector<std::string>* folders) {
    platform::RegKey key;
    if (OpenRegKey(root, subkey, KEY_QUERY_VALUE, key.receive()) != ERROR_SUCCESS)
        return;
    for (const FolderKind& kind : kinds)
        AddFolder(ShellFolderValue(key.get(), common ? kind.commonValue : kind.userValue), folders);
}

std::vector<std::string> Gather(const std::vector<FolderKind>& kinds) {
    std::vector<std::string> folders;
    AddValues(HKEY_LOCAL_MACHINE, product::kShellFoldersKey, true, kinds, &folders);
    AddValues(HKEY_CURRENT_USER, product::kShellFoldersKey, false, kinds, &folders);
    for (const ShortcutPlaces& places : LoadedProfilesPlaces())
        for (const FolderKind& kind : kinds) AddFolder(places.*kind.place, &folders);
    return folders;
}

}  // namespace

std::string ShellFolderValue(HKEY key, const char* name) {
    return QueryRegText(key, name);
}

std::vector<std::string> ProgramsFolders() { return Gather({kPrograms}); }

std::vector<std::string> ShortcutFolders() { return Gather({kPrograms, kDesktop, kStartup}); }
