/*
 * Builds, splits and compares path text, and asks the system whether a path exists. The text
 * helpers work on the UTF-8 bytes directly, which works because the separators and ASCII letters
 * they look for never occur inside a multi-byte character. Only PathExists and FolderExists
 * convert to UTF-16 and query file attributes.
 */
#include "platform/paths.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace platform {

// Every byte except a continuation byte starts a character, so counting those is enough: C3 A9
// gives 1, and F0 9F 98 80 gives 2 for its surrogate pair.
size_t Utf16Length(const std::string& text) {
    size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::string WithSeparator(const std::string& folder) {
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder;
    return folder + '\\';
}

// An empty folder still gets the backslash, so "" and "a" give "\a".
std::string JoinPath(const std::string& folder, const std::string& name) {
    return WithSeparator(folder) + name;
}

std::string ParentFolder(const char* path) {
    if (path == nullptr) return std::string();
    std::string p(path);
    if (!p.empty() && p.back() == '\\') p.pop_back();
    // "C:\a\b\" has become "C:\a\b" by now; its last backslash is at 4, so the result is "C:\a".
    size_t pos = p.rfind('\\');
    if (pos == std::string::npos || pos == 0) return std::string();
    return p.substr(0, pos);
}

std::string FolderPartWithSeparator(const std::string& path) {
    size_t pos = path.find_last_of("\\/");
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string TrimFolderText(const std::string& text) {
    std::string t(text);
    for (char& c : t)
        if (c == '/') c = '\\';
    const char* trimmed = " \t\r\n\\";
    size_t first = t.find_first_not_of(trimmed);
    if (first == std::string::npos) return std::string();
    size_t last = t.find_last_not_of(trimmed);
    return t.substr(first, last - first + 1);
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    return LowerAscii(a) == LowerAscii(b);
}

bool PathExists(const std::string& path) {
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FolderExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string QuoteIfNeeded(const std::string& text) {
    if (text.find_first_of(" \t") == std::string::npos) return text;
    return '"' + text + '"';
}

}  // namespace platform
