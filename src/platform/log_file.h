// The rules for a run log that "-log FILE" names, shared by every program
// that writes one (setup's run_log.h, the download's loader): only a plain
// file on a disk is taken, opened once for the whole run, never through a
// link, never a device.
#pragma once
#include <string>

#include "platform/handles.h"

namespace platform {

// Opens path (full) for appending when it is a plain file on a disk, made
// if missing; no handle otherwise. A device ("COM1", "NUL", "nul.txt",
// "\\.\pipe\x", "\\?\...") is refused before it is opened, since opening
// one may block; a folder, a link or anything that turns out not to be a
// disk file is let go again. Shared for reading, writing and deleting:
// other processes of the run append to the same file.
KernelHandle OpenPlainLogFile(const std::wstring& path);

}  // namespace platform
