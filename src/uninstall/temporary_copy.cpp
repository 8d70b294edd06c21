#include "uninstall/temporary_copy.h"

#include <windows.h>

#include "base/temporary_copy_name.h"
#include "platform/folder_identity.h"
#include "platform/paths.h"
#include "platform/wide_text.h"

bool IsTemporaryCopyPath(const std::string& path) {
    const std::string folder = platform::FolderPartWithSeparator(path);
    if (folder.empty() || !IsTemporaryCopyName(path.substr(folder.size()))) return false;
    wchar_t temp[MAX_PATH] = {0};
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH) return false;
    return platform::SamePath(folder, platform::Narrow(temp, n));
}
