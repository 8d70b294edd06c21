#include "framework/string_table.h"

#include <algorithm>

#include "framework/resource_language.h"
#include "framework/win_app.h"
#include "platform/wide_text.h"

namespace {

// As much as LoadStringW would give into a buffer of 1024 units.
constexpr size_t kMaxLength = 1023;

}  // namespace

// Read from the resource itself, as LoadStringW does, rather than through
// it: the window library would be loaded for it, and a silent install has
// no other use for that library until it makes the shortcuts. LoadStringW
// would also take the thread's language, not the run's.
std::string LoadStringIn(UINT id, LANGID language) {
    const HMODULE module = ResourceModule();
    // A block of the table holds the 16 strings from (block - 1) * 16 on,
    // each a length followed by that many units.
    const HRSRC block = FindResourceIn(MAKEINTRESOURCEW(6) /* RT_STRING */, id / 16 + 1, language);
    const HGLOBAL loaded = block != nullptr ? LoadResource(module, block) : nullptr;
    const auto* unit = loaded != nullptr ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
    if (unit == nullptr) return std::string();
    const WCHAR* const end = unit + SizeofResource(module, block) / sizeof(WCHAR);
    for (UINT skip = id % 16; skip > 0 && unit < end; --skip) unit += 1 + static_cast<size_t>(*unit);
    if (unit >= end) return std::string();
    const size_t length = std::min({static_cast<size_t>(*unit), static_cast<size_t>(end - unit - 1), kMaxLength});
    return platform::Narrow(unit + 1, length);
}

std::string LoadResString(UINT id) {
    // A language file that lacks a string (one added to the program since
    // it was translated) shows it in English.
    std::string text = LoadStringIn(id, ResourceLanguage());
    if (text.empty() && ResourceLanguage() != platform::kEnglish) text = LoadStringIn(id, platform::kEnglish);
    return text;
}

std::string LoadEnglishString(UINT id) { return LoadStringIn(id, platform::kEnglish); }
