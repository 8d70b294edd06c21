// Whether a manifest's path stays inside the folder it is meant for. This is
// the one place that decides it for the release tool.
#pragma once
#include <string>

namespace reltool {

// path as GetFullPathNameA resolves it ("." and "..", doubled separators and
// "/" for "\" resolved), without a trailing backslash; empty when it can't be
// resolved within 260 bytes.
std::string ResolvedPath(const std::string& path);

// Whether path, resolved as above, lies inside folder, resolved the same way.
// The folder itself is not inside it; letter case doesn't count. A path that
// can't be resolved is outside.
bool ResolvedPathInside(const std::string& path, const std::string& folder);

// The part of path (resolved) below folder, as "sub\name"; empty when path
// isn't inside folder.
std::string PathBelow(const std::string& path, const std::string& folder);

}  // namespace reltool
