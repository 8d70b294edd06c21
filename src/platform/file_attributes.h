// File attributes that stand in the way of replacing or deleting a file.
#pragma once
#include <string>

namespace platform {

// Clears the read-only and hidden attributes of path, keeping the others:
// DeleteFileA refuses a read-only file. Does nothing when the attributes
// can't be read (writing INVALID_FILE_ATTRIBUTES back would set them all).
void ClearReadOnlyAndHidden(const std::string& path);

}  // namespace platform
