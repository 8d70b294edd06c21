// Where the uninstaller's self-deleting copy lives, so that the copy's mode
// is taken only by a file the uninstaller made.
#pragma once
#include <string>

// Whether path names a "uni*.tmp" file (at least one character between,
// any letter case) in the folder the uninstaller makes for it directly in
// the temporary folder (GetTempPathW; "tav" and eight characters), or
// directly in the temporary folder, the folders compared as
// platform::SamePath compares them. False when the temporary folder can't
// be read.
bool IsTemporaryCopyPath(const std::string& path);
