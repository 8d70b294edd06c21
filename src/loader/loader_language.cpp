#include "loader/loader_language.h"

#include <cwchar>

#include "loader/loader_log.h"
#include "loader/loader_text_ids.h"
#include "platform/string_resource.h"

namespace loader {

namespace {

// A plain value: no object is built before the loader's entry point.
LANGID g_language = platform::kEnglish;

}  // namespace

std::vector<platform::Language> LoaderLanguages(HMODULE module) {
    return platform::CarriedLanguages(module, IDS_LOADER_LANGUAGE_CODE);
}

platform::LanguageChoice ChooseLoaderLanguage(const std::string& requested, LANGID uiLanguage) {
    const platform::LanguageChoice choice =
        platform::ChooseLanguage(LoaderLanguages(GetModuleHandleW(nullptr)), requested, uiLanguage);
    g_language = choice.id;
    // The run log's lines as setup.exe writes them, after "bundle: ".
    wchar_t line[160];
    if (choice.unknownCode) {
        _snwprintf(line, 160, L"bundle: -lang \"%.40hs\" names no language of this program: English", requested.c_str());
        line[159] = L'\0';
        WriteLogLine(line);
    }
    _snwprintf(line, 160, L"bundle: language: %hs (0x%04x; %ls; Windows' user interface language 0x%04x)",
               choice.code.c_str(), choice.id, requested.empty() ? L"Windows' user interface language" : L"-lang",
               uiLanguage);
    line[159] = L'\0';
    WriteLogLine(line);
    return choice;
}

LANGID LoaderLanguage() { return g_language; }

bool LoaderReadsRightToLeft() { return platform::ReadsRightToLeft(g_language); }

std::wstring LoaderTextIn(HMODULE module, UINT id, LANGID language) {
    // A language file that lacks a text (one added since it was
    // translated) shows it in English.
    std::wstring text = platform::StringResourceIn(module, id, language);
    if (text.empty() && language != platform::kEnglish) text = platform::StringResourceIn(module, id, platform::kEnglish);
    return text;
}

std::wstring LoaderText(UINT id) { return LoaderTextIn(GetModuleHandleW(nullptr), id, g_language); }

std::wstring FillIn(const std::wstring& text, const std::vector<std::wstring>& values) {
    std::wstring filled;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] == L's' && next < values.size()) {
            filled += values[next++];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

}  // namespace loader
