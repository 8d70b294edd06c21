// Path text helpers shared by placement, replay, the driver and start-up.
// Paths are 8-bit ANSI strings; none of these touch the file system.
#pragma once
#include <string>

namespace platform {

// The longest path, in characters, that fits the program's 260-byte path
// buffers together with its terminating NUL.
constexpr size_t kMaxPathChars = 259;

inline bool FitsPathBuffer(const std::string& path) { return path.size() <= kMaxPathChars; }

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
