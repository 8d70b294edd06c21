// Path text helpers shared by placement, replay, the driver and start-up.
// Paths are UTF-8 strings; none of these touch the file system.
#pragma once
#include <string>

namespace platform {

// The longest path, in UTF-16 units, that the file system takes without the
// long-path prefix, its terminating NUL aside.
constexpr size_t kMaxPathChars = 259;

// The UTF-16 units that the UTF-8 text takes: one for each character, two
// for one outside the basic plane.
size_t Utf16Length(const std::string& text);

inline bool FitsPathBuffer(const std::string& path) { return Utf16Length(path) <= kMaxPathChars; }

// The folder with a backslash appended unless it already ends with "\" or "/".
std::string WithSeparator(const std::string& folder);

// folder + name, joined by WithSeparator's rule.
std::string JoinPath(const std::string& folder, const std::string& name);

// The folder that holds path: one trailing backslash is dropped first, then
// everything before the last backslash; empty when that backslash is missing
// or the first character. A null path gives the empty string.
std::string ParentFolder(const char* path);
inline std::string ParentFolder(const std::string& path) { return ParentFolder(path.c_str()); }

// Everything up to and including the last backslash or slash; empty if none.
std::string FolderPartWithSeparator(const std::string& path);

// Removes space, tab, CR, LF and backslash from both ends, after turning every
// "/" into "\". Used for group names and folder chains.
std::string TrimFolderText(const std::string& text);

// ASCII lower case, as the C runtime's _strlwr does in the "C" locale.
std::string LowerAscii(std::string text);

bool EqualsNoCase(const std::string& a, const std::string& b);

// Whether a file or folder of that name exists (as _access(path, 0)).
bool PathExists(const std::string& path);

// Whether a folder of that name exists (a file of that name doesn't count).
bool FolderExists(const std::string& path);

// Wraps text in double quotes when it holds a space or a tab.
std::string QuoteIfNeeded(const std::string& text);

}  // namespace platform
