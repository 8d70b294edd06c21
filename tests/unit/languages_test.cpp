// The languages the program speaks: the choice of one for a run, the "-lang"
// switch, and each language's resources as the built setup.exe holds them:
// the same templates with the same controls as English, every text a person
// sees, its placeholders kept and its accelerators unique on each page.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "framework/resource_language.h"
#include "framework/string_table.h"
#include "framework/win_app.h"
#include "platform/handles.h"
#include "platform/language_choice.h"
#include "platform/wide_text.h"
#include "resources/resource.h"
#include "sandbox.h"
#include "spoken_texts.h"

using namespace testing_support;
using platform::ChooseLanguage;
using platform::Language;

namespace {

// A fixed list, so that the cases below rest on the rules of ChooseLanguage alone and not on what
// the built setup.exe carries. It holds one entry for each primary language, so a match on the
// language part has a single answer.
const std::vector<Language> kCarried = {
    {0x0409, "en"}, {0x0407, "de"}, {0x040C, "fr"}, {0x0C0A, "es"}, {0x0416, "pt-BR"},
    {0x0411, "ja"}, {0x0804, "zh-CN"}, {0x0401, "ar"},
};

// The low ten bits of a LANGID are its primary language. Austrian German 0x0C07 and the carried
// 0x0407 both give 0x07, so German is chosen, while Turkish 0x041F gives 0x1F, which no entry has,
// and falls to English without counting as an unknown code: only a code asked for with "-lang" can
// be unknown.
TEST(LanguageChoice, LangCodeThenWindowsThenEnglish) {
    const struct {
        const char* note;
        const char* requested;
        LANGID windows;
        const char* chosen;
        bool unknown;
    } cases[] = {
        {"Windows' language exactly", "", 0x0407, "de", false},
        {"Austrian German: its primary language", "", 0x0C07, "de", false},
        {"Swiss French", "", 0x100C, "fr", false},
        {"Mexican Spanish", "", 0x080A, "es", false},
        {"Portugal's Portuguese: Brazil's", "", 0x0816, "pt-BR", false},
        {"Egyptian Arabic", "", 0x0C01, "ar", false},
        {"Traditional Chinese: the Chinese carried", "", 0x0404, "zh-CN", false},
        {"a language not carried: English", "", 0x041F, "en", false},
        {"British English", "", 0x0809, "en", false},
        {"-lang wins over Windows", "ja", 0x0407, "ja", false},
        {"-lang in any case", "PT-br", 0x0409, "pt-BR", false},
        {"-lang with underscore", "zh_cn", 0x0409, "zh-CN", false},
        {"-lang's language part", "pt", 0x0409, "pt-BR", false},
        {"-lang of a region not carried", "de-AT", 0x0409, "de", false},
        {"-lang unknown: English, said so", "xx", 0x0407, "en", true},
        {"-lang unknown with a region", "tlh-KX", 0x0407, "en", true},
        {"-lang of nothing but a dash", "-", 0x0407, "en", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        const platform::LanguageChoice choice = ChooseLanguage(kCarried, c.requested, c.windows);
        EXPECT_EQ(choice.code, c.chosen);
        EXPECT_EQ(choice.unknownCode, c.unknown);
        // The expected id is looked up by its code, so the cases needn't repeat the numbers of
        // kCarried. A code in the table that the list lacks would leave the id unchecked.
        for (const Language& l : kCarried)
            if (l.code == c.chosen) {
                EXPECT_EQ(choice.id, l.id);
            }
    }
    // Nothing carried at all: English, whatever was asked.
    EXPECT_EQ(ChooseLanguage({}, "", 0x0407).id, platform::kEnglish);
    // A well-formed code is unknown too when the list doesn't carry it.
    EXPECT_TRUE(ChooseLanguage({}, "de", 0x0407).unknownCode);
}

// The answer follows the primary language, so Egyptian Arabic 0x0C01 reads like 0x0401. Hebrew
// 0x040D is in no list of this test program's languages and still counts: the rule doesn't depend
// on what is carried.
TEST(LanguageChoice, RightToLeftLanguages) {
    EXPECT_TRUE(platform::ReadsRightToLeft(0x0401));
    EXPECT_TRUE(platform::ReadsRightToLeft(0x0C01));
    EXPECT_TRUE(platform::ReadsRightToLeft(0x040D));
    EXPECT_FALSE(platform::ReadsRightToLeft(0x0409));
    EXPECT_FALSE(platform::ReadsRightToLeft(0x0411));
}

TEST(LanguageSwitch, TakesTheNextArgumentAndIsInvisibleToTheOthers) {
    const struct {
        const char* note;
        ArgList args;
        const char* language;
        ArgList without;
    } cases[] = {
        {"none", {"setup.exe", "-s"}, "", {"setup.exe", "-s"}},
        {"first", {"setup.exe", "-lang", "de", "-s"}, "de", {"setup.exe", "-s"}},
        {"any case, last", {"setup.exe", "-s", "-LANG", "pt-BR"}, "pt-BR", {"setup.exe", "-s"}},
        {"before -install, which then counts as first", {"a.exe", "-lang", "ja", "-install"}, "ja", {"a.exe", "-install"}},
        {"at the very end: no code", {"setup.exe", "-lang"}, "", {"setup.exe"}},
        {"the first of two", {"setup.exe", "-lang", "fr", "-lang", "de"}, "fr", {"setup.exe"}},
        // The run's arguments lose the "-log" pair first (ProcessArgs).
        {"a log file named -lang is a file", {"setup.exe", "-log", "-lang", "de"}, "", {"setup.exe", "de"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        // This gets the arguments with "-log" still among them, so LanguageArgument itself has to
        // pass over the name that follows "-log".
        EXPECT_EQ(LanguageArgument(c.args), c.language);
        // The log pair goes first: "-log -lang de" loses "-log -lang" and leaves "de" as a plain
        // argument. In the other order "-lang de" would be taken as the language and "-log" left
        // without its file. With two "-lang" pairs the first gives the code, but both are removed.
        EXPECT_EQ(WithoutLanguageSwitch(WithoutLogSwitch(c.args)), c.without);
    }
}

// Strings a person sees: each language has them all.
const UINT kShownStrings[] = {
    IDS_ONE_INSTANCE_OPEN, IDS_SETUP_TITLE, IDS_SETUP_ABORTED, IDS_INSTANCES_OPEN, IDS_CONFIRM_UNINSTALL,
    IDS_AGREEMENT_CAPTION, IDS_FINISH_BUTTON, IDS_INSTALLED_OK, IDS_PRESS_FINISH, IDS_CANCEL_QUESTION,
    IDS_BROWSE_TITLE, IDS_INVALID_FOLDER, IDS_OLD_VERSION_FOLDER, IDS_OLDER_VERSION, IDS_SAME_VERSION,
    IDS_DAMAGED_SETUP, IDS_PREVIOUS_COPY, IDS_UNINSTALLED, IDS_YES, IDS_NO, IDS_GROUP_TOO_SHORT,
    IDS_GROUP_RESERVED, IDS_NOT_THE_INSTALLATION, IDS_INSTALL_INCOMPLETE, IDS_ENTRIES_NOT_PLACED,
    IDS_INSTALL_NOT_RECORDED, IDS_INSTALLING, IDS_INSTALLED_AFTER_RESTART, IDS_RESTART_BEFORE_RUN,
    IDS_NOT_UNINSTALLED, IDS_START_FROM_SHORTCUT, IDS_RIGHTS_DECLINED, IDS_UPGRADES_ALL_USERS,
    IDS_UPGRADES_CURRENT_USER, IDS_INSTALLED_AFTER_SIGN_IN, IDS_SIGN_IN_BEFORE_RUN, IDS_APP_TITLE,
};

// The printf conversions of a text, in order ("%d", "%02d", "%s").
std::vector<std::string> Placeholders(const std::string& text) {
    // Order counts, because printf takes its arguments by position: a translation that swaps "%s"
    // and "%d" has to differ from the English.
    std::vector<std::string> found;
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
        size_t end = at + 1;
        while (end < text.size() && (isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
        // In "%02d" the digits are passed over and the letter ends the conversion. "%%" is kept as
        // one entry, and the search goes on behind its second sign, so that one starts nothing
        // new. A "%" at the very end of the text adds nothing.
        if (end < text.size()) found.push_back(text.substr(at, end - at + 1));
        at = end;
    }
    return found;
}

// What the tests compare of a control. The text is copied out of the resource, so an Item stays
// usable after the module is let go.
struct Item {
    int id;
    WORD kind;  // the class's number: 0x80 button, 0x81 edit, 0x82 static
    DWORD style;
    std::wstring text;
};

// The controls of a DIALOG template.
std::vector<Item> Items(const DLGTEMPLATE* dialog, short* cx, short* cy) {
    std::vector<Item> items;
    *cx = dialog->cx;
    *cy = dialog->cy;
    // The fixed part of a DLGTEMPLATE is 18 bytes, nine WORDs; the parts of varying length follow
    // it directly.
    const WORD* at = reinterpret_cast<const WORD*>(dialog) + 9;
    // Steps over a field that is either 0xFFFF and one number, or a string ended by a zero. An
    // empty field is a lone zero and takes the string's way, moving on by one WORD.
    auto skip = [&at]() {
        if (*at == 0xFFFF) {
            at += 2;
            return;
        }
        while (*at != 0) ++at;
        ++at;
    };
    // Menu, window class and title, in the template's fixed order.
    skip();
    skip();
    skip();
    // The point size and the face name are there only with this style. Reading them without it
    // would eat into the first control.
    if (dialog->style & DS_SETFONT) {
        ++at;
        skip();
    }
    for (WORD i = 0; i < dialog->cdit; ++i) {
        // Each control starts on a DWORD boundary, so the address is rounded up: one ending in
        // 0x16 becomes 0x18, one ending in 0x18 stays. The strings before it can end on either
        // half.
        at = reinterpret_cast<const WORD*>((reinterpret_cast<ULONG_PTR>(at) + 3) & ~ULONG_PTR(3));
        const auto* header = reinterpret_cast<const DLGITEMTEMPLATE*>(at);
        at += sizeof(DLGITEMTEMPLATE) / sizeof(WORD);
        // The id is read as signed, so 0xFFFF, the usual id of a static text, becomes -1. The kind
        // stays 0 for a control whose class is given by name.
        Item item{static_cast<short>(header->id), 0, header->style, L""};
        if (*at == 0xFFFF) {
            item.kind = at[1];
            at += 2;
        } else {
            skip();
        }
        // A title given as a number, such as an icon's, leaves the text empty.
        if (*at == 0xFFFF) {
            at += 2;
        } else {
            while (*at != 0) item.text += static_cast<wchar_t>(*at++);
            ++at;
        }
        // The WORD here is the size in bytes of the control's creation data. It is present even
        // when it is zero, and then the step is that one WORD.
        at += 1 + *at / sizeof(WORD);
        items.push_back(item);
    }
    return items;
}

// The letter after each single "&" of a text, lower-cased.
std::vector<wchar_t> Accelerators(const std::wstring& text) {
    std::vector<wchar_t> keys;
    // The bound leaves out a "&" that ends the text, since no letter follows it.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        // "&&" shows as a plain ampersand. Both are passed over, so "Save && &Exit" gives only
        // "e"; otherwise the second one would be taken to mark the next letter.
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        wchar_t key = text[i + 1];
        // Windows answers to an accelerator in either case, so "&N" and "&n" have to collide. This
        // call lowers letters beyond ASCII too, which the Russian texts need.
        CharLowerBuffW(&key, 1);
        keys.push_back(key);
    }
    return keys;
}

// setup.exe of the sample release, made the module the framework takes its
// resources from for the test's time.
class ShippedLanguages : public ::testing::Test {
protected:
    void SetUp() override {
        // As a data file the module only offers its resources; none of its code runs.
        m_module.reset(LoadLibraryExA((ReleaseDir() + "\\setup.exe").c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(m_module.valid()) << "setup.exe of the sample release";
        SetResourceModule(m_module.get());
    }
    // The framework keeps the module and the language outside the fixture, so both are put back
    // for the tests that follow. This comes before m_module is destroyed, so the framework isn't
    // left pointing at it.
    void TearDown() override {
        SetResourceModule(nullptr);
        SetResourceLanguage(platform::LanguageChoice());
    }

    static std::vector<Item> Template(UINT id, LANGID language, short* cx, short* cy) {
        const HRSRC found = FindResourceIn(MAKEINTRESOURCEW(5) /* RT_DIALOG */, id, language);
        // EXPECT and a return, because ASSERT can't be used in a function that returns a value.
        EXPECT_NE(found, nullptr) << "template " << id;
        if (found == nullptr) return {};
        const auto* dialog = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(ResourceModule(), found)));
        return Items(dialog, cx, cy);
    }

    platform::Module m_module;
};

TEST_F(ShippedLanguages, ElevenLanguagesEnglishFirst) {
    std::map<std::string, LANGID> carried;
    const std::vector<Language> languages = ResourceLanguages();
    ASSERT_FALSE(languages.empty());
    EXPECT_EQ(languages[0].code, "en");
    // The map makes the order of the other languages irrelevant; only English has a place to keep,
    // the first.
    for (const Language& l : languages) carried[l.code] = l.id;
    const std::map<std::string, LANGID> expected = {
        {"en", 0x0409}, {"de", 0x0407}, {"fr", 0x040C}, {"es", 0x0C0A}, {"it", 0x0410}, {"pt-BR", 0x0416},
        {"pl", 0x0415}, {"ru", 0x0419}, {"ja", 0x0411}, {"zh-CN", 0x0804}, {"ar", 0x0401},
    };
    EXPECT_EQ(carried, expected);
}

TEST_F(ShippedLanguages, EveryTextWithItsPlaceholders) {
    for (const Language& l : ResourceLanguages()) {
        SCOPED_TRACE(l.code);
        for (UINT id : kShownStrings) {
            SCOPED_TRACE(id);
            const std::string english = LoadStringIn(id, platform::kEnglish);
            // LoadStringIn asks for this one language. LoadResString would put the English text in
            // place of a missing one and hide the gap.
            const std::string text = LoadStringIn(id, l.id);
            EXPECT_FALSE(text.empty()) << "missing";
            EXPECT_EQ(Placeholders(text), Placeholders(english));
        }
        // The web address a damaged setup names stays as it is.
        EXPECT_NE(LoadStringIn(IDS_DAMAGED_SETUP, l.id).find("http://www.orvane.example"), std::string::npos);
    }
}

TEST_F(ShippedLanguages, TheSameTemplatesWithTheSameControls) {
    const UINT templates[] = {IDD_SETUP_FRAME, IDD_AGREEMENT, IDD_WELCOME, IDD_FOLDER, IDD_GROUP, IDD_START};
    for (const Language& l : ResourceLanguages()) {
        SCOPED_TRACE(l.code);
        for (UINT id : templates) {
            SCOPED_TRACE(id);
            short cx, cy, englishCx, englishCy;
            const std::vector<Item> english = Template(id, platform::kEnglish, &englishCx, &englishCy);
            const std::vector<Item> items = Template(id, l.id, &cx, &cy);
            EXPECT_EQ(cx, englishCx);
            EXPECT_EQ(cy, englishCy);
            // The loop below indexes both lists by the same number, so a difference in count ends
            // the test here. Comparing by position also holds the order of the controls, which is
            // their tab order.
            ASSERT_EQ(items.size(), english.size());
            for (size_t i = 0; i < items.size(); ++i) {
                EXPECT_EQ(items[i].id, english[i].id);
                EXPECT_EQ(items[i].kind, english[i].kind);
                // The same kind of control, shown or hidden alike; a
                // translation may let a text run on over lines.
                const DWORD same = ~static_cast<DWORD>(BS_MULTILINE | BS_TOP);
                // The mask is applied to controls of every kind. A button of style 0x50012400 is
                // compared as 0x50010000, so visibility and tab stop still have to agree.
                EXPECT_EQ(items[i].style & same, english[i].style & same) << std::hex << items[i].style;
                EXPECT_EQ(items[i].text.empty(), english[i].text.empty());
                if (id == IDD_WELCOME && items[i].id == IDC_VERSION_TEXT) {
                    EXPECT_EQ(Placeholders(platform::Narrow(items[i].text)),
                              Placeholders(platform::Narrow(english[i].text)));
                }
            }
        }
    }
}

// On each page the frame's buttons and the page's controls answer to
// different keys, the buttons as renamed on that page included.
TEST_F(ShippedLanguages, AcceleratorsUniqueOnEachPage) {
    // The start page is there twice, because the frame's button carries a different text, and so
    // perhaps a different key, once it reads as Finish.
    const struct {
        UINT page;
        UINT nextText;    // the Next button's string, or 0: the template's
    } pages[] = {
        {IDD_WELCOME, 0}, {IDD_AGREEMENT, IDS_YES}, {IDD_FOLDER, 0}, {IDD_GROUP, 0}, {IDD_START, 0},
        {IDD_START, IDS_FINISH_BUTTON},
    };
    for (const Language& l : ResourceLanguages()) {
        SCOPED_TRACE(l.code);
        short cx, cy;
        const std::vector<Item> frame = Template(IDD_SETUP_FRAME, l.id, &cx, &cy);
        for (const auto& p : pages) {
            SCOPED_TRACE(p.page);
            std::vector<std::wstring> texts;
            for (const Item& item : frame) {
                // Only the IDOK button is renamed; the frame's other texts come from its template.
                texts.push_back(item.id == IDOK && p.nextText != 0 ? platform::Wide(LoadStringIn(p.nextText, l.id))
                                                                   : item.text);
            }
            for (const Item& item : Template(p.page, l.id, &cx, &cy)) texts.push_back(item.text);
            // One set for each page: a key may return on another page, but the frame and the page
            // shown in it share theirs. "&Next" beside "&No" fails, as the second "n" isn't
            // inserted.
            std::set<wchar_t> seen;
            for (const std::wstring& text : texts)
                for (wchar_t key : Accelerators(text))
                    EXPECT_TRUE(seen.insert(key).second) << "&" << platform::Narrow(std::wstring(1, key)) << " twice";
        }
        // A Finish text without any accelerator would pass the check above, so its having one is
        // checked separately.
        EXPECT_FALSE(Accelerators(platform::Wide(LoadStringIn(IDS_FINISH_BUTTON, l.id))).empty());
    }
}

TEST_F(ShippedLanguages, NamesStayEnglishAndMissingTextsFallBackToEnglish) {
    for (const Language& l : ResourceLanguages()) {
        SCOPED_TRACE(l.code);
        platform::LanguageChoice choice;
        choice.id = l.id;
        choice.code = l.code;
        SetResourceLanguage(choice);
        // The names of the shortcuts and of the uninstall entry.
        EXPECT_EQ(LoadEnglishString(IDS_PRODUCT_NAME), "Tavelon 6");
        EXPECT_EQ(LoadEnglishString(IDS_HELP_LINK), "Tavelon 6 Help");
        EXPECT_EQ(LoadEnglishString(IDS_UNINSTALL_LINK), "Uninstall Tavelon 6");
        // A translation carries no name: the English one stands in.
        EXPECT_EQ(LoadResString(IDS_README_LINK), "Read about Tavelon 6");
        // The control for the fallback above: where a translation exists, it is the one loaded.
        EXPECT_EQ(LoadResString(IDS_CANCEL_QUESTION), LoadStringIn(IDS_CANCEL_QUESTION, l.id));
        // The run's language's templates, with its font.
        std::wstring face;
        WORD points = 0;
        ASSERT_TRUE(DialogTemplateFont(LoadDialogTemplate(IDD_SETUP_FRAME), &face, &points));
        const std::string font = platform::Narrow(face);
        const std::map<std::string, std::string> fonts = {
            {"en", "MS Sans Serif 8"}, {"ja", "MS UI Gothic 9"}, {"zh-CN", "SimSun 9"}, {"de", "MS Shell Dlg 8"}};
        const auto named = fonts.find(l.code);
        // Languages not in the table only need a template whose font can be read.
        if (named != fonts.end()) {
            EXPECT_EQ(font + " " + std::to_string(points), named->second);
        }
        EXPECT_EQ(TemplateItemText(IDD_SETUP_FRAME, l.id, IDOK).empty(), false);
    }
}

}  // namespace
