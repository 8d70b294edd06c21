#include "framework/resource_language.h"

#include <algorithm>

#include "framework/string_table.h"
#include "framework/win_app.h"
#include "platform/string_resource.h"

namespace {

platform::LanguageChoice g_language;

BOOL CALLBACK ReadFromTheRight(HWND control, LPARAM) {
    SetWindowLongW(control, GWL_EXSTYLE, GetWindowLongW(control, GWL_EXSTYLE) | WS_EX_RTLREADING);
    return TRUE;
}

// Steps over a name or ordinal of a dialog template; null past end.
const WORD* SkipNameOrOrdinal(const WORD* at, const WORD* end) {
    if (at >= end) return nullptr;
    if (*at == 0xFFFF) return at + 2 <= end ? at + 2 : nullptr;
    while (at < end && *at != 0) ++at;
    return at < end ? at + 1 : nullptr;
}

}  // namespace

std::vector<platform::Language> ResourceLanguages() {
    std::vector<platform::Language> languages = platform::CarriedLanguages(ResourceModule(), kLanguageCodeId);
    // English, the reference, first.
    for (size_t i = 1; i < languages.size(); ++i)
        if (languages[i].id == platform::kEnglish)
            std::rotate(languages.begin(), languages.begin() + i, languages.begin() + i + 1);
    return languages;
}

void SetResourceLanguage(const platform::LanguageChoice& language) { g_language = language; }

LANGID ResourceLanguage() { return g_language.id; }

const std::string& ResourceLanguageCode() { return g_language.code; }

bool ResourceLanguageIsRightToLeft() { return platform::ReadsRightToLeft(g_language.id); }

void SetLanguageReadingOrder(HWND dialog) {
    // A mirrored window only moves its controls: their texts still read
    // from the left (a sentence's full stop, a button's arrow on the wrong
    // side) unless each is told to read from the right.
    if (!ResourceLanguageIsRightToLeft() || dialog == nullptr) return;
    ReadFromTheRight(dialog, 0);
    EnumChildWindows(dialog, ReadFromTheRight, 0);
}

HRSRC FindResourceIn(LPCWSTR type, UINT id, LANGID language) {
    return FindResourceExW(ResourceModule(), type, MAKEINTRESOURCEW(id), language);
}

HRSRC FindLanguageResource(LPCWSTR type, UINT id) {
    HRSRC found = FindResourceIn(type, id, g_language.id);
    if (found == nullptr) found = FindResourceIn(type, id, platform::kEnglish);
    if (found == nullptr) found = FindResourceW(ResourceModule(), MAKEINTRESOURCEW(id), type);
    return found;
}

const DLGTEMPLATE* LoadDialogTemplate(UINT id) {
    const HRSRC found = FindLanguageResource(MAKEINTRESOURCEW(5) /* RT_DIALOG */, id);
    const HGLOBAL loaded = found != nullptr ? LoadResource(ResourceModule(), found) : nullptr;
    return loaded != nullptr ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
}

bool DialogTemplateFont(const DLGTEMPLATE* dialog, std::wstring* face, WORD* points) {
    if (dialog == nullptr) return false;
    // Templates are read from the module's own resources: bounded here only
    // against a template cut short, at a size no dialog of this program
    // reaches.
    const WORD* at = reinterpret_cast<const WORD*>(dialog);
    const WORD* const end = at + 2048;
    const bool extended = at[0] == 1 && at[1] == 0xFFFF;
    DWORD style;
    if (extended) {
        style = MAKELONG(at[6], at[7]);
        at += 13;  // version, signature, help id, extended style, style, count, place
    } else {
        style = dialog->style;
        at += 9;   // style, extended style, count, place
    }
    if ((style & DS_SETFONT) == 0) return false;
    at = SkipNameOrOrdinal(at, end);                       // menu
    if (at != nullptr) at = SkipNameOrOrdinal(at, end);    // class
    if (at != nullptr) at = SkipNameOrOrdinal(at, end);    // caption
    if (at == nullptr) return false;
    *points = *at++;
    if (extended) at += 2;  // weight, italic and character set
    const WORD* name = at;
    while (at < end && *at != 0) ++at;
    if (at >= end) return false;
    face->assign(reinterpret_cast<const wchar_t*>(name), static_cast<size_t>(at - name));
    return true;
}
