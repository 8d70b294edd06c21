// The release check: reads a release folder and its install manifest with
// the program's own reading rules and follows the manifest as placement
// would on a fresh install, against a stand-in of the install folder, to
// find every entry that would fail or do other than it seems to.
#pragma once
#include <string>

#include "release_report.h"

namespace reltool {

// The default install folder on 64-bit Windows, the longer of the usual
// two: the lengths of the paths placed are checked below it.
constexpr const char kDefaultInstallFolder[] = "C:\\Program Files (x86)\\Tavelon 6";

// Checks the release in releaseFolder (setup.exe, TavUnInst.log and the
// files it names) and plans an install of it. Creates and removes a scratch
// folder in the temporary folder; changes nothing in the release.
ReleaseReport CheckRelease(const std::string& releaseFolder);

}  // namespace reltool
