// The language the loader speaks in its window and message boxes: chosen
// by the rules setup.exe keeps (platform/language_choice.h) among the
// languages of its own resources (lang/CODE.rc, one string table each),
// whose texts are then taken in that language explicitly, whatever the
// thread's language is. The run log stays English.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/language_choice.h"

namespace loader {

// The languages module's string table carries, each with its code
// (IDS_LOADER_LANGUAGE_CODE), in the module's order.
std::vector<platform::Language> LoaderLanguages(HMODULE module);

// Chooses among the loader's own languages (requested: the code after
// "-lang", empty without one), sets the run's language to it and writes
// the choice and its reason to the run log.
platform::LanguageChoice ChooseLoaderLanguage(const std::string& requested, LANGID uiLanguage);

// The run's language (English until one is chosen) and whether it reads
// right to left.
LANGID LoaderLanguage();
bool LoaderReadsRightToLeft();

// String id of module in language, else in English; empty when neither
// has it.
std::wstring LoaderTextIn(HMODULE module, UINT id, LANGID language);
// The same from the loader's own image in the run's language.
std::wstring LoaderText(UINT id);

// text with each "%s" replaced by the next of values, in order (a value's
// own "%s" is left as it is).
std::wstring FillIn(const std::wstring& text, const std::vector<std::wstring>& values);

}  // namespace loader
