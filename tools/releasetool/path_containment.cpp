/*
 * Makes paths absolute with GetFullPathNameA, which works on the text alone, and cuts one path
 * below another. The inside test only asks whether that cut leaves anything.
 */
#include "path_containment.h"

#include <windows.h>

#include "platform/paths.h"

namespace reltool {

std::string ResolvedPath(const std::string& path) {
    char full[MAX_PATH];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return std::string();
    std::string resolved(full, n);
    // A drive's root keeps its backslash: "C:" alone would mean the current
    // folder of that drive.
    while (resolved.size() > 3 && resolved.back() == '\\') resolved.pop_back();
    return resolved;
}

bool ResolvedPathInside(const std::string& path, const std::string& folder) {
    return !PathBelow(path, folder).empty();
}

std::string PathBelow(const std::string& path, const std::string& folder) {
    const std::string resolvedPath = ResolvedPath(path);
    const std::string resolvedFolder = ResolvedPath(folder);
    if (resolvedPath.empty() || resolvedFolder.empty()) return std::string();
    // The separator keeps sibling names apart: for folder "C:\rel", the head "C:\rel\" does not
    // match "C:\release\a", while "C:\rel\sub\a" gives "sub\a".
    const std::string head = platform::WithSeparator(resolvedFolder);
    if (resolvedPath.size() <= head.size()) return std::string();
    if (!platform::EqualsNoCase(resolvedPath.substr(0, head.size()), head)) return std::string();
    return resolvedPath.substr(head.size());
}

}  // namespace reltool
