// The language the program's texts and dialogs are taken in. The resources
// carry each language as LANGUAGE blocks of the same string table and
// templates; the one chosen for the run is looked up explicitly, whatever
// the thread's own language is, and English stands in for anything the
// chosen language lacks.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/language_choice.h"

// String 57345 of each language: its code ("de", "pt-BR"), as "-lang"
// takes it and the installation stores it.
constexpr UINT kLanguageCodeId = 57345;

// The languages ResourceModule() carries: each LANGUAGE of the string-table
// block that holds kLanguageCodeId, with that string as its code, English
// first. Empty when there is none.
std::vector<platform::Language> ResourceLanguages();

// The run's language; English until it is set.
void SetResourceLanguage(const platform::LanguageChoice& language);
LANGID ResourceLanguage();
// Its code: "en" until it is set.
const std::string& ResourceLanguageCode();
// Whether the run's language reads right to left.
bool ResourceLanguageIsRightToLeft();

// In a language read right to left: dialog and each control in it read
// their texts from the right (WS_EX_RTLREADING). Nothing otherwise.
void SetLanguageReadingOrder(HWND dialog);

// The resource of type and id in the run's language, else in English, else
// in whatever language the module holds it; null when there is none.
HRSRC FindLanguageResource(LPCWSTR type, UINT id);
// The same for exactly that language; null when it has none.
HRSRC FindResourceIn(LPCWSTR type, UINT id, LANGID language);

// The dialog template id in the run's language (else English); null when
// the module has none.
const DLGTEMPLATE* LoadDialogTemplate(UINT id);

// The font of a dialog template: its face and size in points; false when
// it names none.
bool DialogTemplateFont(const DLGTEMPLATE* dialog, std::wstring* face, WORD* points);
