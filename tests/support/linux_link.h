// Symbolic links made on the Linux side of Wine, standing in for junctions:
// Wine 8 can't make a junction (FSCTL_SET_REPARSE_POINT fails with error
// 50) nor a symbolic link of its own, but it follows a Linux link as a
// junction is followed, and reports a link to a folder with
// FILE_ATTRIBUTE_REPARSE_POINT (a link to a file shows as a plain file).
#pragma once
#include <string>

namespace testing_support {

// Makes link (a Windows path whose folder exists, the name itself free)
// a Linux symbolic link to target (a Windows path), through /bin/ln; true
// once Windows sees it.
bool MakeLinuxLink(const std::string& target, const std::string& link);

}  // namespace testing_support
