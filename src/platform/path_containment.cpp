#include "platform/path_containment.h"

#include <windows.h>

#include <cstring>

#include "platform/paths.h"
#include "platform/wide_text.h"

namespace platform {

bool CaseFoldedName(const std::string& text, std::wstring* wide) {
    if (text.empty() || !IsUtf8(text)) return false;
    *wide = Wide(text);
    if (wide->empty()) return false;
    bool ascii = true;
    for (wchar_t& c : *wide) {
        if (c >= 0x80) ascii = false;
        else if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - (L'a' - L'A'));
    }
    // Letters beyond ASCII are the system's to upper-case.
    if (!ascii) CharUpperBuffW(&(*wide)[0], static_cast<DWORD>(wide->size()));
    return true;
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "\\?\..." and "\\.\...": handed to the system without resolving, or
// naming a device rather than a file.
bool IsDeviceForm(const std::string& path) {
    return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
           (path[2] == '?' || path[2] == '.') && IsSeparator(path[3]);
}

// 1 when path lies strictly below folder, 0 when it is the folder itself,
// -1 otherwise (or when either can't be resolved).
int Placement(const std::string& path, const std::string& folder) {
    if (IsDeviceForm(path) || IsDeviceForm(folder)) return -1;
    const std::string fullPath = FullPath(path);
    const std::string fullFolder = FullPath(folder);
    if (IsDeviceForm(fullPath) || IsDeviceForm(fullFolder)) return -1;
    std::wstring p, f;
    if (!CaseFoldedName(fullPath, &p) || !CaseFoldedName(fullFolder, &f)) return -1;
    // A resolved path has single separators; only a trailing one is left
    // ("C:\" as a folder becomes "C:").
    while (!f.empty() && f.back() == L'\\') f.pop_back();
    while (!p.empty() && p.back() == L'\\') p.pop_back();
    if (f.empty() || p.compare(0, f.size(), f) != 0) return -1;
    if (p.size() == f.size()) return 0;
    return p[f.size()] == L'\\' ? 1 : -1;
}

}  // namespace

std::string FullPath(const std::string& path) {
    if (path.empty()) return std::string();
    wchar_t full[MAX_PATH] = {0};
    const DWORD n = GetFullPathNameW(Wide(path).c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n > kMaxPathChars) return std::string();
    return Narrow(full, n);
}

bool IsFullPath(const std::string& path) {
    if (path.size() < 3) return false;
    const char drive = static_cast<char>(path[0] | 0x20);  // ASCII lower case
    if (drive >= 'a' && drive <= 'z' && path[1] == ':' && IsSeparator(path[2])) return true;
    return IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]) &&
           !IsDeviceForm(path);
}

bool IsInsideFolder(const std::string& path, const std::string& folder) {
    return Placement(path, folder) == 1;
}

bool IsFolderOrInside(const std::string& path, const std::string& folder) {
    return Placement(path, folder) >= 0;
}

std::string PathInsideFolder(const std::string& folder, const std::string& name) {
    if (name.empty()) return std::string();
    const std::string path = FullPath(JoinPath(folder, name));
    return IsInsideFolder(path, folder) ? path : std::string();
}

bool SplitPatternInsideFolder(const std::string& folder, const std::string& pattern,
                              std::string* searchFolder, std::string* mask) {
    const size_t slash = pattern.find_last_of("\\/");
    const std::string last = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return false;
    const std::string part = slash == std::string::npos ? std::string() : pattern.substr(0, slash);
    std::string where = FullPath(JoinPath(folder, part));
    if (!IsFolderOrInside(where, folder)) return false;
    while (!where.empty() && where.back() == '\\') where.pop_back();
    const std::string search = where + '\\' + last;
    // The last component on its own must not reach above the search folder
    // either ("...", or a name that resolves to nothing).
    if (!FitsPathBuffer(search) || !IsInsideFolder(search, folder)) return false;
    *searchFolder = where;
    *mask = last;
    return true;
}

namespace {

bool IsPlainCharacter(char c, bool wildcards) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    if (wildcards && (c == '*' || c == '?')) return true;
    return c != '\0' && std::strchr(" !#$%&'()+,-.;=@[]^_`{}~", c) != nullptr;
}

// Whether name resolves to itself as the last component of any path: ASCII
// without separators, colons, wildcards (unless allowed) or control
// characters, no leading space, no trailing dot or space (dropped by the
// resolution; this also rules out "." and ".."), and no device name such as
// NUL or COM1, with or without an extension, which resolves to "\\.\NUL".
bool IsPlainName(const std::string& name, bool wildcards) {
    if (name.empty() || name.front() == ' ' || name.back() == '.' || name.back() == ' ') return false;
    for (const char c : name)
        if (!IsPlainCharacter(c, wildcards)) return false;
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    stem = LowerAscii(stem);
    for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"})
        if (stem == device) return false;
    return !(stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
             stem[3] >= '0' && stem[3] <= '9');
}

// Any plain name stands for all: the folder part resolves the same whatever
// plain last component follows it.
constexpr char kProbeName[] = "a";

}  // namespace

ResolvedFolder::ResolvedFolder(const std::string& folder) : m_folder(folder), m_full(FullPath(folder)) {
    std::string where;
    std::string mask;
    if (!SplitPatternInsideFolder(folder, kProbeName, &where, &mask)) return;
    // The shortcut is taken only when both ways agree on the probe.
    if (PathInsideFolder(folder, kProbeName) == where + '\\' + kProbeName) m_resolved = where;
}

std::string ResolvedFolder::PathInside(const std::string& name) const {
    // Within MAX_PATH bytes the path fits in UTF-16 units as well.
    if (m_resolved.empty() || !IsPlainName(name, false) || m_resolved.size() + 1 + name.size() > kMaxPathChars)
        return PathInsideFolder(m_folder, name);
    return m_resolved + '\\' + name;
}

bool ResolvedFolder::SplitPattern(const std::string& pattern, std::string* searchFolder,
                                  std::string* mask) const {
    if (m_resolved.empty() || !IsPlainName(pattern, true) ||
        m_resolved.size() + 1 + pattern.size() > kMaxPathChars)
        return SplitPatternInsideFolder(m_folder, pattern, searchFolder, mask);
    *searchFolder = m_resolved;
    *mask = pattern;
    return true;
}

}  // namespace platform
