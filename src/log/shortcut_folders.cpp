#include "log/shortcut_folders.h"

#include "base/product.h"
#include "platform/handles.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/registry_access.h"

namespace {

// The Shell Folders value names of one kind of folder.
struct FolderKind {
    const char* commonValue;
    const char* userValue;
};

const FolderKind kPrograms = {product::kCommonPrograms, product::kUserPrograms};
const FolderKind kDesktop = {product::kCommonDesktop, product::kUserDesktop};
const FolderKind kStartup = {product::kCommonStartup, product::kUserStartup};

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
    std::string profile;
    for (DWORD index = 0; EnumRegSubkey(HKEY_USERS, index, &profile); ++index)
        AddValues(HKEY_USERS, profile + "\\" + product::kShellFoldersKey, false, kinds, &folders);
    return folders;
}

}  // namespace

std::string ShellFolderValue(HKEY key, const char* name) {
    return QueryRegText(key, name);
}

std::vector<std::string> ProgramsFolders() { return Gather({kPrograms}); }

std::vector<std::string> ShortcutFolders() { return Gather({kPrograms, kDesktop, kStartup}); }
