// The loader's languages: every one carries every text of the loader with
// the placeholders of the English, in the words the setup program's own
// translation uses for its title; the choice among them follows setup's
// rules; and the command line hands the choice, or the person's own
// "-lang", to setup.exe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bundles.h"
#include "framework/resource_language.h"
#include "framework/string_table.h"
#include "loader/loader_command_line.h"
#include "loader/loader_language.h"
#include "loader/loader_text_ids.h"
#include "platform/language_choice.h"
#include "resources/resource.h"

using namespace testing_support;

namespace {

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

std::vector<std::string> Codes(const std::vector<platform::Language>& languages) {
    std::vector<std::string> codes;
    for (const platform::Language& l : languages) codes.push_back(l.code);
    std::sort(codes.begin(), codes.end());
    return codes;
}

TEST(LoaderTexts, EveryLanguageOfSetupCarriesEveryLoaderTextWithItsPlaceholders) {
    ASSERT_NE(LoaderResources(), nullptr) << "the build's loader can't be read";
    const std::vector<platform::Language> loader = loader::LoaderLanguages(LoaderResources());
    // The same languages as setup.exe (this test program carries its
    // resources).
    EXPECT_EQ(Codes(loader), Codes(ResourceLanguages()));
    EXPECT_EQ(loader.size(), 11u);
    const UINT ids[] = {IDS_LOADER_CAPTION,          IDS_LOADER_UNPACKING,  IDS_LOADER_DAMAGED,
                        IDS_LOADER_UNPACK_FAILED,    IDS_LOADER_TEMPORARY_FOLDER, IDS_LOADER_NOT_STARTED};
    for (const platform::Language& language : loader) {
        SCOPED_TRACE(language.code);
        for (UINT id : ids) {
            SCOPED_TRACE(id);
            const std::string english = LoaderTextIn("en", id);
            const std::string text = LoaderTextIn(language.code, id);
            ASSERT_FALSE(text.empty()) << "missing";
            for (const char* placeholder : {"%s", "%d", "%"})
                EXPECT_EQ(Count(text, placeholder), Count(english, placeholder)) << placeholder;
            if (language.code != "en" && id != IDS_LOADER_CAPTION) {
                EXPECT_NE(text, english) << "not translated";
            }
        }
        // Its caption is the setup program's title in that language, and the
        // damaged download names the same address.
        EXPECT_EQ(LoaderTextIn(language.code, IDS_LOADER_CAPTION), LoadStringIn(IDS_APP_TITLE, language.id));
        EXPECT_NE(LoaderTextIn(language.code, IDS_LOADER_DAMAGED).find("http://www.orvane.example"), std::string::npos);
    }
    // English is the loader's texts as they always were.
    EXPECT_EQ(LoaderTextIn("en", IDS_LOADER_CAPTION), "Tavelon Setup");
    EXPECT_EQ(LoaderTextIn("en", IDS_LOADER_DAMAGED),
              "The download is damaged; please download it again from http://www.orvane.example");
    EXPECT_EQ(LoaderTextIn("en", IDS_LOADER_UNPACKING), "Unpacking the setup files of Tavelon 6...");
}

TEST(LoaderTexts, ChosenAsSetupChoosesAmongTheLoadersLanguages) {
    const std::vector<platform::Language> languages = loader::LoaderLanguages(LoaderResources());
    const struct {
        const char* requested;
        LANGID windows;
        const char* code;
        bool unknown;
    } cases[] = {
        {"", 0x0407, "de", false},       // German (Germany), exactly
        {"", 0x0c07, "de", false},       // Austrian German: its primary language
        {"", 0x0816, "pt-BR", false},    // Portugal's Portuguese
        {"", 0x0404, "zh-CN", false},    // Traditional Chinese
        {"", 0x0401, "ar", false},
        {"", 0x041f, "en", false},       // Turkish: not carried
        {"ZH-cn", 0x0407, "zh-CN", false},  // -lang wins, in any case
        {"ja", 0x0401, "ja", false},
        {"xx", 0x0407, "en", true},      // an unknown code: English
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.requested) + " " + std::to_string(c.windows));
        const platform::LanguageChoice choice = platform::ChooseLanguage(languages, c.requested, c.windows);
        EXPECT_EQ(choice.code, c.code);
        EXPECT_EQ(choice.unknownCode, c.unknown);
    }
}

TEST(LoaderTexts, FillInReplacesEachPlaceholderInTurn) {
    EXPECT_EQ(loader::FillIn(L"into %s (%s).", {L"C:\\x%s", L"error 5"}), L"into C:\\x%s (error 5).");
    EXPECT_EQ(loader::FillIn(L"%s and %s", {L"one"}), L"one and %s");
    EXPECT_EQ(loader::FillIn(L"100% %d", {L"x"}), L"100% %d");
}

TEST(LoaderCommandLine, SetupIsToldTheLoadersLanguageUnlessThePersonsLangIsPassedOn) {
    const struct {
        const char* line;
        const char* code;        // the person's -lang
        const char* setup;       // setup.exe's arguments, the loader speaking German
    } cases[] = {
        {"T6.exe", "", "-lang de"},
        {"T6.exe -s", "", "-lang de -s"},
        {"T6.exe -LANG fr -s", "fr", "-LANG fr -s"},
        {"T6.exe -s -lang pt-br", "pt-br", "-s -lang pt-br"},
        {"T6.exe -lang xx", "xx", "-lang xx"},           // passed on: setup says it is unknown
        {"T6.exe -s -lang", "", "-lang de -s -lang"},    // a -lang without its code
        // A log named "-lang" is a log: its pair is passed over, as setup.exe does.
        {"T6.exe -log -lang -s", "", "-lang de -log \"C:\\dl\\-lang\" -s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const loader::LoaderOptions options = loader::ReadLoaderCommandLine(
            std::wstring(c.line, c.line + strlen(c.line)), L"C:\\dl");
        EXPECT_EQ(options.languageCode, c.code);
        const std::wstring setup = loader::SetupArguments(options, "de");
        EXPECT_EQ(setup, std::wstring(c.setup, c.setup + strlen(c.setup)));
    }
}

}  // namespace
