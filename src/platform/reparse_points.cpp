#include "platform/reparse_points.h"

#include <windows.h>

#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/wide_text.h"

namespace platform {

bool IsReparsePoint(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool LinkBelow(const std::string& base, const std::string& path) {
    if (!IsInsideFolder(path, base)) return true;
    // Climbs from path to the component just below base; both resolved, so
    // the climb meets base exactly.
    std::string component = FullPath(path);
    while (!component.empty() && IsInsideFolder(component, base)) {
        if (IsReparsePoint(component)) return true;
        component = ParentFolder(component);
    }
    return false;
}

}  // namespace platform
