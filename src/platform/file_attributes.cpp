/*
 * Writes back the attributes it has read less two bits, so that read-only plus archive (0x21)
 * becomes archive alone (0x20).
 */
#include "platform/file_attributes.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace platform {

void ClearReadOnlyAndHidden(const std::string& path) {
    const std::wstring wide = Wide(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesW(wide.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY |
                                                                     FILE_ATTRIBUTE_HIDDEN));
}

}  // namespace platform
