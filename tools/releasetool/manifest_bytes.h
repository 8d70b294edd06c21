// Bytes of a manifest that the program's text reading doesn't take as they
// stand: a NUL byte, which ends a line's text early, and the Ctrl-Z (byte
// 26) at which a file read in text mode ends.
#pragma once
#include <string>

#include "release_report.h"

namespace reltool {

// Adds an error for each such line of the manifest at path.
void ScanManifestBytes(const std::string& path, ReleaseReport* report);

}  // namespace reltool
