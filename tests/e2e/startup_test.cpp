// The real program's start-up: role choice and the uninstall confirmation.
#include <gtest/gtest.h>

#include "process_runner.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

TEST(Startup, UninstallerAsksAndNoChangesNothing) {
    TempFolder dir;
    ASSERT_TRUE(CopyFileA((ReleaseDir() + "\\TavUnInst.exe").c_str(), (dir / "TavUnInst.exe").c_str(), FALSE));
    RunOptions options;
    options.answers = {IDNO};
    RunResult r = RunProgram("\"" + (dir / "TavUnInst.exe") + "\"", options);
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_EQ(r.dialogs[0].caption, "Tavelon Setup");
    EXPECT_EQ(r.dialogs[0].text, "This will completely uninstall Tavelon 6.\nDo you want to continue?");
    EXPECT_TRUE(FileExists(dir / "TavUnInst.exe"));
}

}  // namespace
