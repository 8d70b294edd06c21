// Strings of a module's string table read from the resource itself, in an
// explicitly named language: LoadStringW takes the thread's language, and
// would load the window library for it. Shared by setup.exe and the
// bundle's loader.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/language_choice.h"

namespace platform {

// String id of module's table in exactly that language, at most 1023
// units (as much as LoadStringW gives into a buffer of 1024); empty when
// the language has no such string.
std::wstring StringResourceIn(HMODULE module, UINT id, LANGID language);

// The languages in which module carries the block of its string table
// that holds id, in the module's order.
std::vector<LANGID> StringBlockLanguages(HMODULE module, UINT id);

// The languages module carries, each with its code: the text codeId holds
// in that language (a language without it is passed over), in the
// module's order.
std::vector<Language> CarriedLanguages(HMODULE module, UINT codeId);

}  // namespace platform
