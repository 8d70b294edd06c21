// Links and junctions on the way to a file. An elevated run deletes in
// folders that people without its rights may change; one of them can put a
// junction or a symbolic link where a folder was, and every deletion through
// it would land wherever the link points. The removal therefore never acts
// through a reparse point below a folder it trusts.
#pragma once
#include <string>

namespace platform {

// Whether path exists and is a reparse point (a junction, a symbolic link,
// a mount point). False when it doesn't exist.
bool IsReparsePoint(const std::string& path);

// Whether any existing component of path from the first one below base down
// to path itself is a reparse point. base itself is not looked at: the
// caller trusts it (a known folder, a profile's own folder). True as well
// when path doesn't lie strictly below base, so that a caller never acts on
// a path this couldn't check.
bool LinkBelow(const std::string& base, const std::string& path);

}  // namespace platform
