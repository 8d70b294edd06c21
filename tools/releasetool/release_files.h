// The files of a release that setup needs besides what the manifest names:
// the setup program, the manifest itself, a main program with a version, the
// uninstaller as a copy of the setup program and the agreement text.
#pragma once
#include <string>

#include "release_report.h"

namespace reltool {

// Adds a finding for each of those files that is missing or would make
// setup stop. releaseFolder is a resolved path.
void CheckReleaseFiles(const std::string& releaseFolder, ReleaseReport* report);

}  // namespace reltool
