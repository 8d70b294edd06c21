// A copy written in full under a staging name and then renamed over the
// file it replaces, through the one handle that wrote it.
#pragma once
#include <string>

namespace platform {

enum class CopyAndRenameResult {
    kRenamed,       // destination now holds the complete copy
    kCopyFailed,    // the copy couldn't be made; destination untouched
    kRenameFailed,  // the copy was complete but couldn't take destination's name
};

// Copies source's bytes, last-write time and read-only, hidden, system and
// archive attributes to staged (a free name), then renames it over
// destination, replacing a file there. On either failure the staged file is
// deleted and the Windows error of the failed step is left for
// GetLastError. The rename stays on one volume: ERROR_NOT_SAME_DEVICE
// says that staged and destination lie on two.
CopyAndRenameResult CopyAndRename(const std::string& source, const std::string& staged,
                                  const std::string& destination);

}  // namespace platform
