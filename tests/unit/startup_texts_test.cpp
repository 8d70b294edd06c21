// The texts the start-up routine shows, from the program's string table.
#include <gtest/gtest.h>

#include "app/setup_app.h"
#include "expected.h"
#include "framework/string_table.h"

namespace {

// Compared character by character with string 4, so the spaces before the line breaks count too.
// InstanceQuestionByNumber relies on "%d" being the first two characters.
const char kManyInstances[] =
    "%d instances of Tavelon are currently opened. ff you click \"Yes\" button, SETUP will try "
    "to close them without saving any editing work you may have done. \n\nContinue installation?";

TEST(StartupTexts, StringTableHoldsTheExactTexts) {
    struct Case {
        UINT id;
        const char* text;
    } const cases[] = {
        {1, expected::kOneInstance},
        {2, "Tavelon Setup"},
        {3, expected::kAborted},
        {4, kManyInstances},
        {6, expected::kConfirmUninstall},
        {20, expected::kUninstalled},
        {25, expected::kNotTheInstallation},  // an uninstaller outside the installation
        {57344, "Tavelon Setup"},  // the framework's message-box caption
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(LoadResString(c.id), c.text);
    }
    // A number without a string gives empty text, not an error.
    EXPECT_EQ(LoadResString(5), "") << "no string 5";
}

// One instance has a text of its own without a number to fill in; the larger counts tried here
// share string 4.
TEST(StartupTexts, InstanceQuestionByNumber) {
    EXPECT_EQ(InstanceQuestion(1), expected::kOneInstance);
    const std::string many(kManyInstances);
    // Dropping the two characters of "%d" and putting the number in front gives the filled-in
    // text, here "3 instances of Tavelon...". The case of 12 shows that a number of two digits
    // goes in whole.
    EXPECT_EQ(InstanceQuestion(3), "3" + many.substr(2));
    EXPECT_EQ(InstanceQuestion(12), "12" + many.substr(2));
}

}  // namespace
