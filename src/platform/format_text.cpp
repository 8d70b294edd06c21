#include "platform/format_text.h"

#include <cstdarg>
#include <cstdio>

namespace platform {

std::string FormatText(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // The system's _vsnprintf leaves a cut text unterminated.
    _vsnprintf(text, sizeof text - 1, format, args);
    va_end(args);
    text[sizeof text - 1] = '\0';
    return text;
}

}  // namespace platform
