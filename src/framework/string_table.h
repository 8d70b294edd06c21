// Texts of the program's string table, by id.
#pragma once
#include <windows.h>

#include <string>

// The string with that id from ResourceModule(), in the run's language
// (framework/resource_language.h), else in English; empty when there is
// none.
std::string LoadResString(UINT id);

// The string with that id in English whatever the run's language: for the
// names other code and older versions rely on (shortcut names, the
// uninstall entry's name).
std::string LoadEnglishString(UINT id);

// The string with that id in exactly that language; empty when it has none.
std::string LoadStringIn(UINT id, LANGID language);

// The application title, string 57344.
constexpr UINT kAppTitleId = 57344;
