/*
 * Reads an executable's fixed file version into g_setup.version and turns a version quad into a
 * comparable number or display text. The stored quad is zeroed before the first call that can
 * fail, so each early return leaves zeros.
 */
#include "app/version.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "app/setup_state.h"

uint32_t VersionNumber(const VersionQuad& v) {
    return v.major * 1000000u + v.minor * 10000u + v.build * 100u + v.revision;
}

void ReadFileVersion(const std::string& path) {
    g_setup.version = VersionQuad();
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return;
    std::vector<char> info(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data())) return;
    // VerQueryValueA points this into info's buffer, so the fields are copied out while info is
    // alive.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (!VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
        fixed == nullptr || fixedSize < sizeof(VS_FIXEDFILEINFO))
        return;
    // Each DWORD packs two numbers: 0x00060001 gives major 6 and minor 1.
    g_setup.version.major = HIWORD(fixed->dwFileVersionMS);
    g_setup.version.minor = LOWORD(fixed->dwFileVersionMS);
    g_setup.version.build = HIWORD(fixed->dwFileVersionLS);
    g_setup.version.revision = LOWORD(fixed->dwFileVersionLS);
}

std::string VersionText(const VersionQuad& v) {
    char text[64];
    snprintf(text, sizeof text, "%d.%02d.%02d.%02d", static_cast<int>(v.major),
             static_cast<int>(v.minor), static_cast<int>(v.build), static_cast<int>(v.revision));
    return text;
}

std::string DisplayVersionText(const VersionQuad& v) {
    char text[48];
    snprintf(text, sizeof text, "%d.%02d.%02d", static_cast<int>(v.major),
             static_cast<int>(v.minor), static_cast<int>(v.build));
    return text;
}
