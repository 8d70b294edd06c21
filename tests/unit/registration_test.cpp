// The product key, application path and uninstall entry, written into a
// sandboxed HKEY_LOCAL_MACHINE and read back.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/setup_state.h"
#include "install/registration.h"
#include "platform/handles.h"
#include "sandbox.h"

namespace {

using testing_support::RegValue;

constexpr const char kProductKey[] = "SOFTWARE\\Orvane\\Tavelon 6";
constexpr const char kAppPathKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tavlo6.exe";
constexpr const char kUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavelon 6";

DWORD ValueCount(const char* key) {
    platform::RegKey k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, k.receive()) != ERROR_SUCCESS)
        return 0;
    DWORD count = 0;
    RegQueryInfoKeyA(k.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                     nullptr, nullptr, nullptr, nullptr);
    return count;
}

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_setup.installDir = "C:\\Program Files\\Tavelon 6";
        g_setup.allUsers = false;
        g_setup.version = VersionQuad{6, 21, 5, 0};
    }
    testing_support::RegistrySandbox m_registry;
};

TEST_F(RegistrationTest, WritesTheNineValuesAndNoOthers) {
    RegisterProduct();

    const struct {
        const char* key;
        const char* value;  // null: the key's default value
        const char* data;
    } expected[] = {
        {kProductKey, "AllUsers", "A"},
        {kProductKey, "Path", "C:\\Program Files\\Tavelon 6"},
        {kAppPathKey, nullptr, "C:\\Program Files\\Tavelon 6\\Tavlo6.exe"},
        {kUninstallKey, "Contact", "Support"},
        {kUninstallKey, "DisplayName", "Tavelon 6"},
        {kUninstallKey, "DisplayVersion", "6.21.05"},
        {kUninstallKey, "Publisher", "Orvane Technology LLC"},
        // Quoted: Windows runs it as a command line and the folder has a space.
        {kUninstallKey, "UninstallString", "\"C:\\Program Files\\Tavelon 6\\TavUnInst.exe\""},
        {kUninstallKey, "URLInfoAbout", "http://www.orvane.example"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.value != nullptr ? e.value : "(default)");
        bool exists = false;
        EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, e.key, e.value, &exists), e.data);
        EXPECT_TRUE(exists);
    }
    EXPECT_EQ(ValueCount(kProductKey), 2u);
    EXPECT_EQ(ValueCount(kAppPathKey), 1u);
    EXPECT_EQ(ValueCount(kUninstallKey), 6u);
}

TEST_F(RegistrationTest, ModeAndVersionFollowTheSetupState) {
    const struct {
        bool allUsers;
        VersionQuad version;
        const char* allUsersData;
        const char* displayVersion;
    } cases[] = {
        {false, {6, 21, 5, 0}, "A", "6.21.05"},
        {true, {6, 5, 0, 0}, "B", "6.05.00"},
        {true, {6, 21, 123, 0}, "B", "6.21.123"},  // wider numbers print in full
    };
    // Each run writes over the previous one, as a reinstall does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayVersion);
        g_setup.allUsers = c.allUsers;
        g_setup.version = c.version;
        RegisterProduct();
        EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, kProductKey, "AllUsers"), c.allUsersData);
        EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion"), c.displayVersion);
    }
}

}  // namespace
