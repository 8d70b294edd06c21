#include "platform/file_attributes.h"

#include <windows.h>

namespace platform {

void ClearReadOnlyAndHidden(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesA(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY |
                                                                     FILE_ATTRIBUTE_HIDDEN));
}

}  // namespace platform
