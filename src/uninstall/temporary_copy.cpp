#include "uninstall/temporary_copy.h"

#include <windows.h>

#include "base/temporary_copy_name.h"
#include "platform/folder_identity.h"
#include "platform/paths.h"

bool IsTemporaryCopyPath(const std::string& path) {
    const std::string folder = platform::FolderPartWithSeparator(path);
    if (folder.empty() || !IsTemporaryCopyName(path.substr(folder.size()))) return false;
    char temp[MAX_PATH] = {0};
    const DWORD n = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n >= sizeof temp) return false;
    return platform::SamePath(folder, std::string(temp, n));
}
