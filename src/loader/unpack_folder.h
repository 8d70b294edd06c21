// The folder a bundle is unpacked into, and its removal.
#pragma once
#include <windows.h>

#include <string>

namespace loader {

// The next name to try for a new folder; false when no more can be had.
using FolderNameSource = bool (*)(void* context, std::wstring* name);

// Makes a new folder in parent under a name from source, with a security
// descriptor whose access list, not inherited from parent, lets only the
// administrators, SYSTEM and the running account in (full control, passed
// on to everything made inside). A name that already exists (a folder, a
// file, a link) is never used: the next one is tried, up to 16 names. The
// full path, or empty with error set.
std::wstring MakePrivateFolder(const std::wstring& parent, FolderNameSource source, void* context, DWORD* error);

// An unpredictable name for MakePrivateFolder: "Tav" and 16 hexadecimal
// digits from the system's random numbers.
bool RandomFolderName(void* context, std::wstring* name);

// Makes folder and its missing parents; true when it is a folder then.
bool MakeFolderChain(const std::wstring& folder);

// Deletes folder and everything below it. A link or junction inside is
// removed itself, never followed. True when the folder is gone.
bool RemoveTree(const std::wstring& folder);

}  // namespace loader
