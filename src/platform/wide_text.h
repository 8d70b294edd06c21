// Text crosses to Windows here. The program holds text as UTF-8 in
// std::string and calls only the wide (UTF-16) functions of Windows: the
// ANSI ones turn every character outside the system's code page into "?".
#pragma once
#include <string>

namespace platform {

// UTF-16 of utf8. A byte that is not part of valid UTF-8 becomes U+FFFD.
std::wstring Wide(const std::string& utf8);

// UTF-8 of the first length units of wide (up to its NUL when length is
// npos). A lone surrogate becomes U+FFFD.
std::string Narrow(const wchar_t* wide, size_t length = std::string::npos);
inline std::string Narrow(const std::wstring& wide) { return Narrow(wide.c_str(), wide.size()); }

// Whether text is valid UTF-8 (plain ASCII is).
bool IsUtf8(const std::string& text);

// UTF-8 of text written in the system's ANSI code page.
std::string FromAnsiCodePage(const std::string& text);

}  // namespace platform
