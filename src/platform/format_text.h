// printf-style formatting into a string, through the system's C library.
#pragma once
#include <cstdarg>
#include <string>

namespace platform {

// The text that format and the arguments give, as the system's printf makes
// it (%d, %02d, %s and the like), cut at 1023 bytes. The compiler's own
// printf is not used: it would bring its whole engine into the program.
std::string FormatText(const char* format, ...);

// The same with the arguments of a caller's own variable list, cut at
// 2047 bytes.
std::string FormatTextV(const char* format, va_list args);

}  // namespace platform
