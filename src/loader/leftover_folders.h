// Unpack folders left behind by a loader that was ended from outside
// (killed, or its session ended) before it could remove its folder.
#pragma once
#include <string>
#include <vector>

namespace loader {

// Removes from parent (the temporary folder, ending in "\") every folder
// that a loader of this program made: its name has the form of
// RandomFolderName and it holds the marker file (unpack_folder.h). Never one
// that is a link or holds its marker as a link, never one still held by a
// running loader (opened without delete sharing), never one whose setup.exe
// still runs (it can't be deleted then). Removed as RemoveHeldTree does.
// The paths removed.
std::vector<std::wstring> RemoveLeftoverFolders(const std::wstring& parent);

}  // namespace loader
