// The names of a release's files as Windows will take them: a name that
// Windows opens as a device ("nul.txt", "Samples/COM1.dll") or two that
// differ in letter case alone ("a.dll" and "A.dll", easy to make on Linux)
// can't be installed, nor unpacked from a bundle.
#pragma once
#include <string>

#include "release_report.h"

namespace reltool {

// Adds an error naming each such file or folder below releaseFolder (a
// resolved path).
void CheckReleaseNames(const std::string& releaseFolder, ReleaseReport* report);

}  // namespace reltool
