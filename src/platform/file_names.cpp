#include "platform/file_names.h"

#include <windows.h>

#include <cstring>

namespace platform {

bool IsDeviceName(const std::string& part) {
    std::string stem = part.substr(0, part.find('.'));
    // Windows drops spaces at the end of the name before the extension.
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices)
        if (stem == device) return true;
    if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) return false;
    const std::string number = stem.substr(3);
    // A digit, or the superscript one, two or three in UTF-8.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

std::wstring NameCaseKey(const std::wstring& name) {
    if (name.empty()) return name;
    std::wstring key(name.size(), L'\0');
    const int n = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, name.c_str(), static_cast<int>(name.size()),
                               &key[0], static_cast<int>(key.size()));
    if (n <= 0) return name;
    key.resize(static_cast<size_t>(n));
    return key;
}

}  // namespace platform
