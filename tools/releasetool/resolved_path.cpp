#include "resolved_path.h"

#include "platform/path_containment.h"
#include "platform/paths.h"

namespace reltool {

std::string ResolvedPath(const std::string& path) {
    std::string resolved = platform::FullPath(path);
    while (resolved.size() > 3 && resolved.back() == '\\') resolved.pop_back();
    return resolved;
}

std::string PathBelow(const std::string& path, const std::string& folder) {
    if (!platform::IsInsideFolder(path, folder)) return std::string();
    // Inside: the resolved path begins with the resolved folder and a
    // backslash.
    const std::string head = platform::WithSeparator(ResolvedPath(folder));
    return ResolvedPath(path).substr(head.size());
}

}  // namespace reltool
