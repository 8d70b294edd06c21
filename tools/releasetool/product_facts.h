// What the program shows of the product where Windows and package managers
// look for it: the uninstall entry's display name, publisher and version,
// the name of its key, the maker's web site, and the main program's version.
#pragma once
#include <string>

namespace reltool {

struct ProductFacts {
    std::string displayName;     // the uninstall entry's DisplayName
    std::string publisher;       // its Publisher
    std::string displayVersion;  // its DisplayVersion ("6.00.01")
    std::string uninstallKey;    // the name of the uninstall entry's key
    std::string webSite;         // the maker's web site
    std::string fileVersion;     // Tavlo6.exe's file version ("6.0.1.0")
};

// The facts of the release in releaseFolder: the display name from the
// string table of its setup.exe, the versions from its Tavlo6.exe as the
// install driver reads them. False, with the reason, when setup.exe has no
// product name or Tavlo6.exe no version of major number 1 or above.
bool ReadProductFacts(const std::string& releaseFolder, ProductFacts* facts, std::string* problem);

// One "Name: value" line for each fact, in the order of the structure.
std::string FormatProductFacts(const ProductFacts& facts);

}  // namespace reltool
