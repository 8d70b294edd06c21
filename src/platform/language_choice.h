// Which of the languages a program carries speaks to the person: the one a
// "-lang" code names, else Windows' user interface language, else English.
// Shared by setup.exe and the bundle's loader; no Windows calls.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace platform {

// English (United States): the language every program carries in full.
constexpr LANGID kEnglish = 0x0409;

struct Language {
    LANGID id;          // as in a LANGUAGE statement of the resources
    std::string code;   // "en", "de", "pt-BR", "zh-CN": what "-lang" takes
};

struct LanguageChoice {
    LANGID id = kEnglish;
    std::string code = "en";
    // A "-lang" code was given that names none of the languages: English.
    bool unknownCode = false;
};

// The language for a run. requested: the code after "-lang", empty when
// there is none; it wins, compared without regard to letter case, first
// whole ("pt-br"), then by its language part alone ("pt", "de-AT": the
// first language carried whose code starts with that part). uiLanguage:
// GetUserDefaultUILanguage's answer, taken exactly, else by its primary
// language (the first carried one that shares it). Anything else is
// English, with available or without it.
LanguageChoice ChooseLanguage(const std::vector<Language>& available, const std::string& requested,
                              LANGID uiLanguage);

// Whether text in that language reads right to left (Arabic, Hebrew,
// Persian, Urdu).
bool ReadsRightToLeft(LANGID id);

}  // namespace platform
