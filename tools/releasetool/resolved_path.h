// Paths resolved as the program resolves them (platform::FullPath), in the
// forms the check keys, compares and shows them. Whether a path stays
// inside its folder is the program's decision (platform/path_containment.h).
#pragma once
#include <string>

namespace reltool {

// platform::FullPath without a trailing backslash; a drive's root keeps it,
// since "C:" alone would mean the current folder of that drive. Empty when
// the path can't be resolved within a path buffer.
std::string ResolvedPath(const std::string& path);

// The part of path below folder, as "sub\name", when platform::IsInsideFolder
// finds it inside; empty otherwise.
std::string PathBelow(const std::string& path, const std::string& folder);

}  // namespace reltool
