#include "platform/folder_identity.h"

#include <windows.h>

#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/wide_text.h"

namespace platform {

std::string ResolvedPath(const std::string& path) {
    std::string full = FullPath(path);
    if (full.empty()) return full;
    // GetTempPathW and GetModuleFileNameW may give the same folder in its
    // short and its long form (C:\Users\ADMINI~1\... on Windows).
    wchar_t longForm[MAX_PATH] = {0};
    const DWORD n = GetLongPathNameW(Wide(full).c_str(), longForm, MAX_PATH);
    if (n > 0 && n < MAX_PATH) full = Narrow(longForm, n);
    if (full.size() > 3 && full.back() == '\\') full.pop_back();
    return full;
}

bool SamePath(const std::string& a, const std::string& b) {
    std::wstring foldedA, foldedB;
    return CaseFoldedName(ResolvedPath(a), &foldedA) && CaseFoldedName(ResolvedPath(b), &foldedB) &&
           foldedA == foldedB;
}

}  // namespace platform
