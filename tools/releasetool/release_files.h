// The files of a release that setup needs besides what the manifest names:
// the setup program, the manifest itself, a main program with a version, the
// uninstaller as a copy of the setup program and the agreement text.
#pragma once
#include <string>

#include "base/product.h"
#include "release_report.h"

namespace reltool {

// The files that the installed program relies on, in the manifest's order:
// a release has to place each of them in the install folder.
constexpr const char* kRequiredFiles[] = {product::kMainExe, product::kUninstallerSuffix + 1,
                                          product::kHelpSuffix + 1, product::kReadmeSuffix + 1};

// Adds a finding for each of those files that is missing or would make
// setup stop. releaseFolder is a resolved path.
void CheckReleaseFiles(const std::string& releaseFolder, ReleaseReport* report);

}  // namespace reltool
