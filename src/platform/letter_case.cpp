/*
 * Lowers text by converting it to UTF-16, changing that copy in place and converting it back.
 */
#include "platform/letter_case.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace platform {

std::string LowerText(const std::string& text) {
    std::wstring wide = Wide(text);
    if (wide.empty()) return text;
    CharLowerBuffW(&wide[0], static_cast<DWORD>(wide.size()));
    return Narrow(wide);
}

}  // namespace platform
