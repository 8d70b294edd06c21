// The texts the start-up routine shows, from the program's string table.
#include <gtest/gtest.h>

#include "app/setup_app.h"
#include "framework/string_table.h"

namespace {

const char kOneInstance[] =
    "1 instance of Tavelon is currently opened. If you click \"Yes\" button, SETUP will try to "
    "close it without saving any editing work you may have done. \n\nContinue installation?";
const char kAborted[] =
    "Setup of Tavelon aborted. Please close other instances of Tavelon manually, saving any "
    "editing work you have done in them, then restart this setup program.";
const char kManyInstances[] =
    "%d instances of Tavelon are currently opened. ff you click \"Yes\" button, SETUP will try "
    "to close them without saving any editing work you may have done. \n\nContinue installation?";
const char kConfirmUninstall[] = "This will completely uninstall Tavelon 6.\nDo you want to continue?";
const char kUninstalled[] = "Tavelon 6 has been completely uninstalled from this computer.";

TEST(StartupTexts, StringTableHoldsTheExactTexts) {
    struct Case {
        UINT id;
        const char* text;
    } const cases[] = {
        {1, kOneInstance},
        {2, "Tavelon Setup"},
        {3, kAborted},
        {4, kManyInstances},
        {6, kConfirmUninstall},
        {20, kUninstalled},
        {57344, "Tavelon Setup"},  // the framework's message-box caption
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(LoadResString(c.id), c.text);
    }
    EXPECT_EQ(LoadResString(5), "") << "no string 5";
}

TEST(StartupTexts, InstanceQuestionByNumber) {
    EXPECT_EQ(InstanceQuestion(1), kOneInstance);
    const std::string many(kManyInstances);
    EXPECT_EQ(InstanceQuestion(3), "3" + many.substr(2));
    EXPECT_EQ(InstanceQuestion(12), "12" + many.substr(2));
}

}  // namespace
