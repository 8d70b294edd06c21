// What an upgrade deletes: the files that an install of one release placed
// and that the next release no longer names, as the installer decides it.
#pragma once
#include <string>
#include <vector>

namespace reltool {

// Installs the release in previousFolder into a scratch folder with the
// program's own placement, then asks the installer's rule which of its
// files an install of the release in newFolder deletes. The names are
// relative to the install folder, in the installer's order; false when the
// scratch install can't be made.
bool UpgradeRemovals(const std::string& previousFolder, const std::string& newFolder,
                     std::vector<std::string>* names);

}  // namespace reltool
