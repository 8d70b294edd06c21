/*
 * Reads an executable's file version into g_setup.version through the platform layer, and renders
 * version quads as a number or as text.
 */
#include "base/version.h"

#include <windows.h>

#include "base/setup_state.h"
#include "platform/file_version.h"
#include "platform/format_text.h"

uint32_t VersionNumber(const VersionQuad& v) {
    // The numbers sort as the versions do only while minor, build and revision stay below 100 and
    // the sum fits 32 bits.
    return v.major * 1000000u + v.minor * 10000u + v.build * 100u + v.revision;
}

void ReadFileVersion(const std::string& path) {
    g_setup.version = VersionQuad();
    DWORD high = 0;
    DWORD low = 0;
    if (!platform::ReadFixedFileVersion(path, &high, &low)) return;
    // The high half comes first in each pair: 0x00060002 gives 6 and 2.
    g_setup.version.major = HIWORD(high);
    g_setup.version.minor = LOWORD(high);
    g_setup.version.build = HIWORD(low);
    g_setup.version.revision = LOWORD(low);
}

std::string VersionText(const VersionQuad& v) {
    return platform::FormatText("%d.%02d.%02d.%02d", static_cast<int>(v.major),
                                static_cast<int>(v.minor), static_cast<int>(v.build),
                                static_cast<int>(v.revision));
}

std::string DisplayVersionText(const VersionQuad& v) {
    return platform::FormatText("%d.%02d.%02d", static_cast<int>(v.major),
                                static_cast<int>(v.minor), static_cast<int>(v.build));
}
