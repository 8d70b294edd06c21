// What a file's version resource says: its fixed file version and its
// strings.
#pragma once
#include <windows.h>

#include <string>

namespace platform {

// The file version numbers of path (dwFileVersionMS and dwFileVersionLS);
// false when the file has no usable version resource. The version library
// is taken from the system folder for the call: it is not one that Windows
// always loads from there, so the program doesn't import it.
bool ReadFixedFileVersion(const std::string& path, DWORD* versionMS, DWORD* versionLS);

// The string called name ("CompanyName", "InternalName") in the version
// resource of path, in the resource's first language and code page; empty
// when the file has no version resource or no such string.
std::string ReadVersionString(const std::string& path, const char* name);

}  // namespace platform
