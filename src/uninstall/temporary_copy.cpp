/*
 * Recognises the uninstaller's temporary copy by its path alone: first the file name, then the
 * folder, which is either the temporary folder or a suitably named one directly in it.
 */
#include "uninstall/temporary_copy.h"

#include <windows.h>

#include "base/temporary_copy_name.h"
#include "platform/folder_identity.h"
#include "platform/paths.h"
#include "platform/wide_text.h"

namespace {

// The uninstaller's folder for its copy: "tav" and eight characters.
bool IsCopyFolderName(const std::string& name) {
    return name.size() == 11 && platform::EqualsNoCase(name.substr(0, 3), "tav");
}

}  // namespace

bool IsTemporaryCopyPath(const std::string& path) {
    const std::string folder = platform::FolderPartWithSeparator(path);
    if (folder.empty() || !IsTemporaryCopyName(path.substr(folder.size()))) return false;
    wchar_t temp[MAX_PATH] = {0};
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH) return false;
    const std::string tempFolder = platform::Narrow(temp, n);
    if (platform::SamePath(folder, tempFolder)) return true;
    const std::string parent = platform::ParentFolder(folder);
    return IsCopyFolderName(folder.substr(parent.size() + 1, folder.size() - parent.size() - 2)) &&
           platform::SamePath(parent, tempFolder);
}
