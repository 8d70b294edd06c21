// Whether a path stays inside a folder, decided on the path that the file
// calls will use rather than on its text: "a\..\..\x", "./", doubled
// separators and "/" are resolved first. Every name that an install manifest
// or an install log hands to a file operation passes through here, and the
// operation then acts on the resolved path, so that what was checked is
// what is used.
//
// The file system is not consulted: nothing has to exist, and links,
// junctions and short (8.3) names are not followed. Letter case is ignored
// as the file system ignores it (upper case of each character in the ANSI
// code page); whole components are compared, so "C:\Tavelon 6x" is not
// inside "C:\Tavelon 6".
#pragma once
#include <string>

namespace platform {

// text in UTF-16 with every character in upper case, as the file system
// compares names. False for empty text and for bytes that aren't valid text
// in the ANSI code page (two different invalid sequences must not compare
// equal).
bool CaseFoldedName(const std::string& text, std::wstring* folded);

// path made full as GetFullPathNameA makes it: a relative path taken from
// the current folder (a drive-relative one such as "C:x" from that drive's
// current folder), "/" read as "\", repeated separators and "." and ".."
// components resolved, trailing dots and spaces of a component dropped, a
// device name (NUL, CON...) turned into "\\.\NUL". A trailing backslash is
// kept. Empty when path is empty, can't be resolved, or the result doesn't
// fit a path buffer (259 characters).
std::string FullPath(const std::string& path);

// Whether path is absolute as it stands: a drive letter, ":" and a
// separator ("C:\..."), or a UNC path ("\\server\share..."). The device
// forms "\\?\" and "\\.\" don't count, nor do "C:x" and "\x", which depend
// on a current folder.
bool IsFullPath(const std::string& path);

// True when path, made full, names something strictly below folder, made
// full: the folder itself is not inside itself. Both are resolved by
// FullPath, so a relative one is taken from the current folder; callers
// that mean an absolute folder pass one. False when either can't be
// resolved, or either is or resolves to a device form ("\\?\", "\\.\":
// "\\?\" paths are used as written, without resolving "..").
bool IsInsideFolder(const std::string& path, const std::string& folder);

// As IsInsideFolder, but the folder itself counts as well.
bool IsFolderOrInside(const std::string& path, const std::string& folder);

// folder joined with name by JoinPath's rule and made full, when that lies
// strictly inside folder; empty otherwise (the name climbs out, names the
// folder itself, is empty, or the result doesn't fit a path buffer).
std::string PathInsideFolder(const std::string& folder, const std::string& name);

// A name or wildcard pattern below folder, split for FindFirstFileA: the
// folder part of pattern (everything before its last "\" or "/") joined to
// folder and made full, which has to be folder itself or lie inside it, and
// the last component as written (resolving it would turn "*." into "*").
// False when the pattern climbs out of folder, has no last component, its
// last component is "." or ".." (or another name that resolves to a folder
// above), or the search path doesn't fit a path buffer. A match's path is
// *searchFolder + "\" + its name.
bool SplitPatternInsideFolder(const std::string& folder, const std::string& pattern,
                              std::string* searchFolder, std::string* mask);

// One folder resolved once, for the many names an install or its log names
// below it: PathInside and SplitPattern give what PathInsideFolder and
// SplitPatternInsideFolder give for this folder. A plain name (ASCII
// letters, digits and the like; no separator, colon or device name;
// nothing the resolution would drop or change) is joined to the resolved
// folder without asking the system; any other name takes the full way.
class ResolvedFolder {
public:
    explicit ResolvedFolder(const std::string& folder);
    const std::string& folder() const { return m_folder; }
    // The folder as FullPath gives it.
    const std::string& full() const { return m_full; }
    std::string PathInside(const std::string& name) const;
    bool SplitPattern(const std::string& pattern, std::string* searchFolder, std::string* mask) const;

private:
    std::string m_folder;
    std::string m_full;
    // The folder made full, without a trailing separator; empty when names
    // below it don't resolve by plain joining (then every name takes the
    // full way).
    std::string m_resolved;
};

}  // namespace platform
