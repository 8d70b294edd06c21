/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page. The UTF-8 conversions copy pure
 * ASCII directly; other text takes two system calls, one to measure and one to fill. Empty input
 * and a failed measurement both give an empty string.
 */
#include "platform/wide_text.h"

#include <windows.h>

namespace platform {

namespace {

// ASCII is the same in UTF-8 and UTF-16: most names are, and converting
// them here spares two calls into the system each.
bool IsAscii(const std::string& text) {
    // Where char is signed, 0xC3 would compare as negative and pass for ASCII without the cast.
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    if (IsAscii(utf8)) return std::wstring(utf8.begin(), utf8.end());
    const int size = static_cast<int>(utf8.size());
    // The explicit size keeps a terminator out of n: the two bytes C3 A9 give 1.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], n);
    return wide;
}

std::string Narrow(const wchar_t* wide, size_t length) {
    if (!wide) return std::string();
    // Must come before the ASCII scan, which length alone bounds.
    if (length == std::string::npos) length = wcslen(wide);
    if (length == 0) return std::string();
    size_t ascii = 0;
    while (ascii < length && wide[ascii] < 0x80) ++ascii;
    if (ascii == length) return std::string(wide, wide + length);
    const int size = static_cast<int>(length);
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, size, &text[0], n, nullptr, nullptr);
    return text;
}

bool IsUtf8(const std::string& text) {
    if (text.empty() || IsAscii(text)) return true;
    // The flag makes malformed input return 0 instead of being replaced: a lone 0xE9 gives false.
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

std::string FromAnsiCodePage(const std::string& text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    // No ASCII shortcut here; Narrow applies its own afterwards.
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    if (n <= 0) return std::string();
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, &wide[0], n);
    return Narrow(wide);
}

}  // namespace platform
