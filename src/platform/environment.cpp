#include "platform/environment.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace platform {

std::string EnvironmentValue(const char* name) {
    const std::wstring wideName = Wide(name);
    DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    // The value may change between the two calls: ask again with its new size.
    for (int attempt = 0; attempt < 3 && size > 0; ++attempt) {
        std::wstring value(size, L'\0');
        const DWORD n = GetEnvironmentVariableW(wideName.c_str(), &value[0], size);
        if (n < size) return Narrow(value.c_str(), n);
        size = n;
    }
    return std::string();
}

}  // namespace platform
