// The file version of an executable, as four 16-bit numbers.
#pragma once
#include <cstdint>
#include <string>

struct VersionQuad {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t revision = 0;
};

// major*1000000 + minor*10000 + build*100 + revision, wrapping as an unsigned
// 32-bit number. The weights are decimal, so 6.100.0.0 equals 7.0.0.0.
uint32_t VersionNumber(const VersionQuad& v);

// Reads the fixed file version of path into g_setup.version. Any failure
// leaves 0.0.0.0, never the previously read version.
void ReadFileVersion(const std::string& path);

// "%d.%02d.%02d.%02d", as the messages show a version.
std::string VersionText(const VersionQuad& v);

// "%d.%02d.%02d" (no revision), as the uninstall entry shows it.
std::string DisplayVersionText(const VersionQuad& v);
