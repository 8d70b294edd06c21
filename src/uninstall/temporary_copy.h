// Where the uninstaller's self-deleting copy lives, so that the copy's mode
// is taken only by a file the uninstaller made.
#pragma once
#include <string>

// Whether path names a "uni*.tmp" file (at least one character between,
// any letter case) directly in the temporary folder (GetTempPathA), the
// two folders compared as platform::SamePath compares them. False when the
// temporary folder can't be read.
bool IsTemporaryCopyPath(const std::string& path);
