/*
 * FormatText opens the variable list, lets FormatTextV do the formatting in its fixed buffer, and
 * closes the list again.
 */
#include "platform/format_text.h"

#include <cstdarg>
#include <cstdio>

namespace platform {

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    // FormatTextV can return up to 2047 bytes, so the shorter limit is applied here.
    if (text.size() > 1023) text.resize(1023);
    return text;
}

std::string FormatTextV(const char* format, va_list args) {
    char text[2048];
    // The system's _vsnprintf leaves a cut text unterminated.
    _vsnprintf(text, sizeof text - 1, format, args);
    text[sizeof text - 1] = '\0';
    return text;
}

}  // namespace platform
