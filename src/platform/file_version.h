// The fixed file version of a file's version resource.
#pragma once
#include <windows.h>

#include <string>

namespace platform {

// The file version numbers of path (dwFileVersionMS and dwFileVersionLS);
// false when the file has no usable version resource. The version library
// is taken from the system folder for the call: it is not one that Windows
// always loads from there, so the program doesn't import it.
bool ReadFixedFileVersion(const std::string& path, DWORD* versionMS, DWORD* versionLS);

}  // namespace platform
