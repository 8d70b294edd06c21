// The framework message box's choice of icon.
#include <gtest/gtest.h>

#include "framework/message_box.h"

namespace {

TEST(AppMessageBoxStyle, AddsAnIconOnlyWhenNoneIsNamed) {
    struct Case {
        const char* note;
        UINT style;
        UINT shown;
    } const cases[] = {
        {"OK gets the exclamation", MB_OK, MB_OK | MB_ICONEXCLAMATION},
        {"OK/Cancel too", MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
        {"Yes/No gets the question", MB_YESNO, MB_YESNO | MB_ICONQUESTION},
        {"Yes/No/Cancel too", MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION},
        {"default button kept", MB_YESNO | MB_DEFBUTTON2, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION},
        {"named stop icon kept", MB_OK | MB_ICONSTOP, MB_OK | MB_ICONSTOP},
        {"named question on Yes/No kept", MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION},
        {"named information on Yes/No kept", MB_YESNO | MB_ICONINFORMATION,
         MB_YESNO | MB_ICONINFORMATION},
        {"Retry/Cancel gets none", MB_RETRYCANCEL, MB_RETRYCANCEL},
        {"Abort/Retry/Ignore gets none", MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(AppMessageBoxStyle(c.style), c.shown);
    }
    // The values the program's callers rely on.
    EXPECT_EQ(AppMessageBoxStyle(0), 0x30u);
    EXPECT_EQ(AppMessageBoxStyle(0x24), 0x24u);
    EXPECT_EQ(AppMessageBoxStyle(0x10), 0x10u);
}

}  // namespace
