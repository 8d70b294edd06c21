// The install mode a re-install takes over, over a sandboxed registry and
// an install folder whose logs the test writes: the product key's value,
// else the start menu of the logged program group, else the caller's
// choice.
#include <gtest/gtest.h>

#include <string>

#include "base/product.h"
#include "base/setup_state.h"
#include "install/install_mode.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

// Runs PreviousAllUsers over a table of registry values and logs and checks which mode it settles
// on. SetUp points both start menus and g_setup.installDir into temporary folders, so a logged
// group can be placed under either menu, or under neither. The rows share one fixture, so the loop
// clears the product key and both logs before it sets up the next row.
class InstallMode : public ::testing::Test {
protected:
    void SetUp() override {
        RegSet(HKEY_LOCAL_MACHINE, product::kShellFoldersKey, "Common Programs", m_common);
        RegSet(HKEY_CURRENT_USER, product::kShellFoldersKey, "Programs", m_user);
        g_setup.installDir = m_install.path();
    }

    RegistrySandbox m_registry;
    TempFolder m_install;
    TempFolder m_shell;
    // Must stay below m_shell: members are initialised in the order of their declaration. Neither
    // start menu is created on disk; the rows need only the paths.
    const std::string m_common = m_shell / "Common Programs";
    const std::string m_user = m_shell / "Programs";
};

TEST_F(InstallMode, ValueElseLoggedGroupElseFallback) {
    const struct {
        const char* note;
        // When present it decides alone: "B" means all users, any other text the current user.
        const char* value;  // null: no "AllUsers" value
        // The last "Made Dir: " entry counts, and only if its folder, once resolved, lies below a
        // start menu; "..\x" leads out again.
        std::string log;    // TavUnInst.log; empty: none
        std::string oldLog; // install.log; empty: none
        // The opposite of the expected result where the value or a log decides, and equal to it
        // where neither does.
        bool fallback;
        bool allUsers;
    } cases[] = {
        {"all users by the value", "B", "Made Dir: " + m_user + "\\Tavelon 6\r\n", "", false, true},
        {"current user by the value", "A", "Made Dir: " + m_common + "\\Tavelon 6\r\n", "", true, false},
        {"any other value: current user", "x", "", "", true, false},
        {"no value, group in all users' start menu", nullptr, "Made Dir: " + m_common + "\\Tavelon 6\r\n", "", false, true},
        {"no value, group in the user's start menu", nullptr, "Made Dir: " + m_user + "\\Tools\\Tavelon 6\r\n", "", true, false},
        {"the last group counts", nullptr,
         "Made Dir: " + m_user + "\\Old\r\nFile Copy: a.txt\r\nMade Dir: " + m_common + "\\New\r\n", "", false, true},
        {"the older log when the log is missing", nullptr, "", "Made Dir: " + m_user + "\\Tavelon 5\r\n", true, false},
        {"no value, no log", nullptr, "", "", true, true},
        {"no value, no log", nullptr, "", "", false, false},
        {"no value, no group logged", nullptr, "File Copy: Tavlo6.exe\r\n", "", true, true},
        {"no value, group elsewhere", nullptr, "Made Dir: C:\\Elsewhere\\Tavelon 6\r\n", "", false, false},
        {"no value, the start menu's own folder", nullptr, "Made Dir: " + m_common + "\r\n", "", true, true},
        {"no value, a group climbing out", nullptr, "Made Dir: " + m_common + "\\..\\x\r\n", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        DeleteRegTree(HKEY_LOCAL_MACHINE, product::kProductKey);
        if (c.value != nullptr) RegSet(HKEY_LOCAL_MACHINE, product::kProductKey, "AllUsers", c.value);
        // Both logs go: a TavUnInst.log left by an earlier row would be read in place of
        // install.log.
        DeleteFileA((m_install / "TavUnInst.log").c_str());
        DeleteFileA((m_install / "install.log").c_str());
        if (!c.log.empty()) WriteFileText(m_install / "TavUnInst.log", c.log);
        if (!c.oldLog.empty()) WriteFileText(m_install / "install.log", c.oldLog);

        EXPECT_EQ(PreviousAllUsers(c.fallback), c.allUsers);
    }
}

}  // namespace
