/*
 * Picks the language of a run from the list carried, by the requested code if there is one and by
 * the user interface language only if there is none. A code that matches nothing gives English
 * with unknownCode set and doesn't fall back to the interface language. Both lookups pass over the
 * list twice, exact match first, so that a mere relative early in the list can't displace an exact
 * entry further down.
 */
#include "platform/language_choice.h"


namespace platform {

namespace {

// Codes are ASCII; compared here rather than through paths.h, which the
// loader doesn't carry.
bool SameCode(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

// The code's language part: what comes before its first "-" or "_".
std::string LanguagePart(const std::string& code) {
    const size_t end = code.find_first_of("-_");
    // Without a separator end is npos, and substr then keeps the whole code: "de" stays "de".
    return code.substr(0, end);
}

LanguageChoice Chosen(const Language& language) {
    LanguageChoice choice;
    choice.id = language.id;
    choice.code = language.code;
    return choice;
}

const Language* ByCode(const std::vector<Language>& available, const std::string& requested) {
    for (const Language& l : available)
        if (SameCode(l.code, requested)) return &l;
    const std::string part = LanguagePart(requested);
    // A code such as "-DE" has nothing before its separator, so there is no language to look for.
    if (part.empty()) return nullptr;
    for (const Language& l : available)
        if (SameCode(LanguagePart(l.code), part)) return &l;
    return nullptr;
}

const Language* ById(const std::vector<Language>& available, LANGID id) {
    for (const Language& l : available)
        if (l.id == id) return &l;
    // The low ten bits hold the primary language: 0x0C07 and 0x0407 both give 0x07, so either can
    // stand in for the other.
    for (const Language& l : available)
        if (PRIMARYLANGID(l.id) == PRIMARYLANGID(id)) return &l;
    return nullptr;
}

}  // namespace

LanguageChoice ChooseLanguage(const std::vector<Language>& available, const std::string& requested,
                              LANGID uiLanguage) {
    if (!requested.empty()) {
        const Language* named = ByCode(available, requested);
        if (named != nullptr) return Chosen(*named);
        LanguageChoice english;
        english.unknownCode = true;
        return english;
    }
    const Language* spoken = ById(available, uiLanguage);
    return spoken != nullptr ? Chosen(*spoken) : LanguageChoice();
}

bool ReadsRightToLeft(LANGID id) {
    switch (PRIMARYLANGID(id)) {
    case LANG_ARABIC:
    case LANG_HEBREW:
    case LANG_FARSI:
    case LANG_URDU:
        return true;
    default:
        return false;
    }
}

}  // namespace platform
