// The installer's exit code from the outcome of its run.
#include <gtest/gtest.h>

#include "base/exit_codes.h"

namespace {

TEST(ExitCodes, AfterInstall) {
    struct Case {
        const char* note;
        int installResult;
        bool installFailed;
        bool restartPending;
        int code;
    } const cases[] = {
        {"installed", 0, false, false, 0},
        {"installed, finished at the next start", 0, false, true, 3010},
        {"an entry not placed", 0, true, false, 1603},
        {"a failure wins over a pending restart", 0, true, true, 1603},
        {"abandoned", 1, false, false, 1602},
        // Abandoned runs changed nothing: whatever the flags say, 1602.
        {"abandoned, flags set", 1, true, true, 1602},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exitcode::AfterInstall(c.installResult, c.installFailed, c.restartPending), c.code)
            << c.note;
}

}  // namespace
