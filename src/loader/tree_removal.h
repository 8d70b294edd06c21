// Removing the unpacked folder without ever following a link or junction
// out of it: such an entry is removed itself, never what it points at.
#pragma once
#include <string>

namespace loader {

// Deletes everything inside folder (read-only files too). An entry that
// can't be deleted now (a file still in use) is registered for deletion at
// the next start of Windows, its folders with it. True when nothing is left.
bool RemoveFolderContents(const std::wstring& folder);

// Removes folder itself once empty, or registers it for the next start of
// Windows; a link in its place is removed as a link.
bool RemoveEmptiedFolder(const std::wstring& folder);

}  // namespace loader
