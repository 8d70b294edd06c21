#include "platform/string_resource.h"

#include "platform/wide_text.h"

namespace platform {

namespace {

constexpr size_t kMaxLength = 1023;

// A block of the table holds the 16 strings from (block - 1) * 16 on.
LPCWSTR BlockOf(UINT id) { return MAKEINTRESOURCEW(id / 16 + 1); }

BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) {
    reinterpret_cast<std::vector<LANGID>*>(list)->push_back(language);
    return TRUE;
}

}  // namespace

std::wstring StringResourceIn(HMODULE module, UINT id, LANGID language) {
    const HRSRC block = FindResourceExW(module, MAKEINTRESOURCEW(6) /* RT_STRING */, BlockOf(id), language);
    const HGLOBAL loaded = block != nullptr ? LoadResource(module, block) : nullptr;
    const auto* unit = loaded != nullptr ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
    if (unit == nullptr) return std::wstring();
    // Each string of the block is a length followed by that many units.
    const WCHAR* const end = unit + SizeofResource(module, block) / sizeof(WCHAR);
    for (UINT skip = id % 16; skip > 0 && unit < end; --skip) unit += 1 + static_cast<size_t>(*unit);
    if (unit >= end) return std::wstring();
    size_t length = static_cast<size_t>(*unit);
    if (length > static_cast<size_t>(end - unit - 1)) length = static_cast<size_t>(end - unit - 1);
    if (length > kMaxLength) length = kMaxLength;
    return std::wstring(unit + 1, length);
}

std::vector<LANGID> StringBlockLanguages(HMODULE module, UINT id) {
    std::vector<LANGID> ids;
    EnumResourceLanguagesW(module, MAKEINTRESOURCEW(6) /* RT_STRING */, BlockOf(id), AddLanguage,
                           reinterpret_cast<LONG_PTR>(&ids));
    return ids;
}

std::vector<Language> CarriedLanguages(HMODULE module, UINT codeId) {
    std::vector<Language> languages;
    for (LANGID id : StringBlockLanguages(module, codeId)) {
        const std::string code = Narrow(StringResourceIn(module, codeId, id));
        if (code.empty()) continue;
        languages.push_back(Language{id, code});
    }
    return languages;
}

}  // namespace platform
