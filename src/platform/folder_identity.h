// Whether two paths name the same file or folder, as the file system would
// find them: made full, short (8.3) components given in their long form
// where they exist, and compared without regard to letter case.
#pragma once
#include <string>

namespace platform {

// path made full (FullPath) with each existing component in its long form
// (GetLongPathNameA); the full path alone when the long form can't be had
// (a missing component) or doesn't fit a path buffer; one trailing
// backslash dropped unless it follows the drive ("C:\"). Empty when path
// can't be made full.
std::string ResolvedPath(const std::string& path);

// True when both resolve (ResolvedPath) to the same path, letter case
// ignored as the file system ignores it. False when either can't be
// resolved.
bool SamePath(const std::string& a, const std::string& b);

}  // namespace platform
