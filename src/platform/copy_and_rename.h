// A copy written in full under a staging name and then renamed over the
// file it replaces, through the one handle that wrote it; and a copy onto
// a name that is free.
#pragma once
#include <windows.h>

#include <string>

namespace platform {

enum class CopyAndRenameResult {
    kRenamed,       // destination now holds the complete copy
    kCopyFailed,    // the copy couldn't be made; destination untouched
    kRenameFailed,  // the copy was complete but couldn't take destination's name
};

// Memory to copy through, owned by the caller; none: a buffer of the
// call's own.
struct CopyBuffer {
    char* data = nullptr;
    unsigned long size = 0;
};

// What a directory search reported of a source file. A copy given them
// asks the file for none of them; it copies all the file holds even when
// its size changed since.
struct SourceFacts {
    unsigned long long size = 0;
    FILETIME written = {0, 0};
    unsigned long attributes = 0;
};

// Copies source's bytes, last-write time and read-only, hidden and system
// attributes to staged (a free name), then renames it over
// destination, replacing a file there. On either failure the staged file is
// deleted and the Windows error of the failed step is left for
// GetLastError. The rename stays on one volume: ERROR_NOT_SAME_DEVICE
// says that staged and destination lie on two.
CopyAndRenameResult CopyAndRename(const std::string& source, const std::string& staged,
                                  const std::string& destination, const CopyBuffer& buffer = CopyBuffer(),
                                  const SourceFacts* known = nullptr);

// Copies source's bytes, last-write time and those attributes to
// destination, a name that has to be free: a file there is left alone and
// fails the copy (ERROR_FILE_EXISTS). A copy that fails part-way is deleted
// again. False on failure, with the Windows error left for GetLastError.
bool CopyOntoFreeName(const std::string& source, const std::string& destination, const CopyBuffer& buffer,
                      const SourceFacts* known);

}  // namespace platform
