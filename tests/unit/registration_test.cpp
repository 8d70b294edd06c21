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

// Runs RegisterProduct against a sandboxed registry and reads the results back through RegValue,
// DwordValue and ValueCount. The input is the global g_setup: the fixture fills in folder, mode
// and version before each test, and the tests change single fields before calling RegisterProduct
// again. Since g_setup outlives a test, fields the fixture doesn't set are put back by the tests
// that change them. A failed write is reported through g_setup.installFailed, not through a return
// value.
constexpr const char kProductKey[] = "SOFTWARE\\Orvane\\Tavelon 6";
constexpr const char kAppPathKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tavlo6.exe";
constexpr const char kUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavelon 6";

// Counts the values directly in the key, including its default value if one is set. A key that
// can't be opened gives 0, the same as one without values.
DWORD ValueCount(const char* key) {
    platform::RegKey k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, k.receive()) != ERROR_SUCCESS)
        return 0;
    DWORD count = 0;
    RegQueryInfoKeyA(k.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                     nullptr, nullptr, nullptr, nullptr);
    return count;
}

// The test framework builds a new fixture object for each test, so m_registry is in place before
// SetUp runs and nothing written by one test is left for the next.
class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_setup.installDir = "C:\\Program Files\\Tavelon 6";
        g_setup.allUsers = false;
        g_setup.version = VersionQuad{6, 21, 5, 0};
    }
    testing_support::RegistrySandbox m_registry;
};

// Gives 0xDEADBEEF when the key or value can't be read, a number no test expects, so a missing
// value can't pass for a stored 0. The buffer holds four bytes, so longer data fails as well. If
// the key can't be opened, the type stays REG_NONE.
DWORD DwordValue(const char* key, const char* value, DWORD* type) {
    DWORD data = 0xDEADBEEF;
    DWORD size = sizeof data;
    *type = REG_NONE;
    platform::RegKey k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, k.receive()) != ERROR_SUCCESS ||
        RegQueryValueExA(k.get(), value, nullptr, type, reinterpret_cast<BYTE*>(&data), &size) !=
            ERROR_SUCCESS)
        return 0xDEADBEEF;
    return data;
}

// Local date as eight digits, with month and day padded with zeros: 7 March ends in 0307. The
// padding keeps the width fixed.
std::string Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    wsprintfA(text, "%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    return text;
}

TEST_F(RegistrationTest, WritesTheNineValuesAndTheLanguageAndNoOthers) {
    RegisterProduct();

    const struct {
        const char* key;
        const char* value;  // null: the key's default value
        const char* data;
    } expected[] = {
        {kProductKey, "AllUsers", "A"},
        {kProductKey, "Path", "C:\\Program Files\\Tavelon 6"},
        // Beside them, the language the install spoke (the run's; English
        // here), which the uninstaller speaks.
        {kProductKey, "Language", "en"},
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
    EXPECT_EQ(ValueCount(kProductKey), 3u);
    EXPECT_EQ(ValueCount(kAppPathKey), 1u);
    // The six values above and the seven details deployment tools read.
    EXPECT_EQ(ValueCount(kUninstallKey), 13u);
}

TEST_F(RegistrationTest, UninstallEntryCarriesTheDetailsDeploymentToolsRead) {
    g_setup.placedBytes = 0;
    // Bytes become whole kilobytes, rounded up: 1025 bytes need 2. The last case is 5,368,709,120
    // bytes, more than 32 bits hold, yet its 5,242,880 kilobytes fit in a DWORD. Cutting the byte
    // count to 32 bits first would give 1,048,576.
    const struct {
        unsigned long long placedBytes;
        DWORD kilobytes;
    } sizes[] = {
        {0, 0},
        {1, 1},  // rounded up
        {1024, 1},
        {1025, 2},
        {5ull * 1024 * 1024 * 1024, 5u * 1024 * 1024},  // beyond 32 bits of bytes
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.placedBytes);
        g_setup.placedBytes = c.placedBytes;
        const std::string before = Today();
        // The same entry is written again for each size, so a stale EstimatedSize from the
        // previous round would fail.
        RegisterProduct();
        const std::string date = RegValue(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallDate");
        EXPECT_TRUE(date == before || date == Today()) << date;  // midnight may pass
        EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayIcon"),
                  "C:\\Program Files\\Tavelon 6\\Tavlo6.exe");
        EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallLocation"),
                  "C:\\Program Files\\Tavelon 6");
        EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, kUninstallKey, "QuietUninstallString"),
                  "\"C:\\Program Files\\Tavelon 6\\TavUnInst.exe\" -quiet -wait");
        const struct {
            const char* name;
            DWORD data;
        } numbers[] = {{"EstimatedSize", c.kilobytes}, {"NoModify", 1}, {"NoRepair", 1}};
        for (const auto& n : numbers) {
            SCOPED_TRACE(n.name);
            DWORD type = REG_NONE;
            EXPECT_EQ(DwordValue(kUninstallKey, n.name, &type), n.data);
            // The type is checked apart from the number, since four bytes stored as REG_BINARY
            // would read back as the same value.
            EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        }
    }
    // SetUp doesn't reset this field, so the last size would carry over into later tests.
    g_setup.placedBytes = 0;
}

TEST_F(RegistrationTest, ModeAndVersionFollowTheSetupState) {
    // The second and third version numbers are padded to at least two digits, so 6, 5, 0 gives
    // "6.05.00". The fourth number is not shown.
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

TEST_F(RegistrationTest, AWriteThatFailsMakesTheInstallIncomplete) {
    // A volatile parent key refuses a lasting subkey (error 1021): the
    // uninstall entry can't be made, as without write access.
    const struct {
        const char* note;
        const char* volatileKey;
    } cases[] = {
        {"no uninstall entry", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
        {"no product key", "SOFTWARE\\Orvane"},
        {"everything written", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        // A fresh sandbox for each case keeps a volatile key, or values already written, from
        // affecting the next one.
        testing_support::RegistrySandbox registry;
        if (c.volatileKey != nullptr) {
            platform::RegKey key;
            // The volatile option takes effect only when this call creates the key; an existing
            // key would merely be opened and keep its kind. It therefore has to come before
            // RegisterProduct.
            ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, c.volatileKey, 0, nullptr, REG_OPTION_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, key.receive(), nullptr),
                      ERROR_SUCCESS);
        }
        // Cleared before each run, or the failure from an earlier case would still be set when the
        // last case expects success.
        g_setup.installFailed = false;
        RegisterProduct();
        EXPECT_EQ(g_setup.installFailed, c.volatileKey != nullptr);
    }
    g_setup.installFailed = false;
}

}  // namespace
