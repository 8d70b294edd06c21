#include "spoken_texts.h"

#include <cstdlib>

#include "expected.h"
#include "framework/resource_language.h"
#include "framework/win_app.h"
#include "framework/string_table.h"
#include "platform/wide_text.h"
#include "resources/resource.h"

namespace testing_support {

namespace {

// A name or ordinal of a template; at moves past it.
std::wstring NameOrOrdinal(const WORD*& at) {
    if (*at == 0xFFFF) {
        at += 2;
        return std::wstring();
    }
    std::wstring text;
    while (*at != 0) text += static_cast<wchar_t>(*at++);
    ++at;
    return text;
}

LANGID LanguageOf(const std::string& code) {
    for (const platform::Language& l : ResourceLanguages())
        if (l.code == code) return l.id;
    return platform::kEnglish;
}

}  // namespace

std::string PrefixLanguageCode() {
    const char* code = getenv("TAVELON_LANGUAGE");
    return code != nullptr && code[0] != '\0' ? code : "en";
}

std::string TemplateItemText(UINT templateId, LANGID language, int id) {
    const HRSRC found = FindResourceIn(MAKEINTRESOURCEW(5) /* RT_DIALOG */, templateId, language);
    const HGLOBAL loaded = found != nullptr ? LoadResource(ResourceModule(), found) : nullptr;
    const auto* dialog = loaded != nullptr ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
    if (dialog == nullptr) return std::string();
    // The program's templates are plain DIALOG ones, with a font.
    const WORD* at = reinterpret_cast<const WORD*>(dialog) + 9;
    NameOrOrdinal(at);  // menu
    NameOrOrdinal(at);  // class
    NameOrOrdinal(at);  // caption
    if (dialog->style & DS_SETFONT) {
        ++at;
        NameOrOrdinal(at);
    }
    for (WORD item = 0; item < dialog->cdit; ++item) {
        at = reinterpret_cast<const WORD*>((reinterpret_cast<ULONG_PTR>(at) + 3) & ~ULONG_PTR(3));
        const auto* header = reinterpret_cast<const DLGITEMTEMPLATE*>(at);
        at += sizeof(DLGITEMTEMPLATE) / sizeof(WORD);
        NameOrOrdinal(at);  // class
        const std::wstring text = NameOrOrdinal(at);
        at += 1 + *at / sizeof(WORD);  // creation data
        if (static_cast<short>(header->id) == id) return platform::Narrow(text);
    }
    return std::string();
}

const FrameTexts& SpokenFrameTexts() {
    static const FrameTexts texts = [] {
        FrameTexts t{expected::kCaption, expected::kAgreementCaption, expected::kNextButton,
                     expected::kCancelButton, expected::kYesButton, expected::kNoButton,
                     expected::kFinishButton};
        const std::string code = PrefixLanguageCode();
        if (code == "en") return t;
        const LANGID language = LanguageOf(code);
        t.caption = LoadStringIn(IDS_APP_TITLE, language);
        t.agreementCaption = LoadStringIn(IDS_AGREEMENT_CAPTION, language);
        t.next = TemplateItemText(IDD_SETUP_FRAME, language, IDOK);
        t.cancel = TemplateItemText(IDD_SETUP_FRAME, language, IDCANCEL);
        t.yes = LoadStringIn(IDS_YES, language);
        t.no = LoadStringIn(IDS_NO, language);
        t.finish = LoadStringIn(IDS_FINISH_BUTTON, language);
        return t;
    }();
    return texts;
}

}  // namespace testing_support
