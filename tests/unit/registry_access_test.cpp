// Registry values as strings, in a redirected registry.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry_access.h"
#include "platform/handles.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

constexpr char kKey[] = "SOFTWARE\\Orvane\\Tavelon 6";

// Stores data as given: size bytes of type, no NUL added.
void SetRaw(const char* value, DWORD type, const std::string& data, DWORD size) {
    platform::RegKey key;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kKey, key.receive()), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key.get(), value, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             size),
              ERROR_SUCCESS);
}

class RegistryAccessTest : public ::testing::Test {
protected:
    RegistrySandbox m_registry;
};

TEST_F(RegistryAccessTest, WrittenStringsReadBack) {
    struct Case {
        const char* note;
        const char* value;  // null: the default value
        std::string data;
    } const cases[] = {
        {"named value", "Path", "C:\\Program Files (x86)\\Tavelon 6"},
        {"default value", nullptr, "D:\\X\\Tavlo6.exe"},
        {"empty text", "Empty", ""},
        {"bytes above 127", "Group", "Gr\xfc\xdf" "e \xe9t\xe9"},
        {"259 characters, the longest that fits", "Long", std::string(259, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, kKey, c.value, c.data));
        EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kKey, c.value != nullptr ? c.value : ""),
                  c.data);
        DWORD type = 0, size = 0;
        platform::RegKey key;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, key.receive()), ERROR_SUCCESS);
        EXPECT_EQ(RegQueryValueExA(key.get(), c.value, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(size, c.data.size() + 1) << "stored with its NUL";
    }
}

TEST_F(RegistryAccessTest, WriteCreatesEveryMissingKeyAndOverwrites) {
    const std::string deep = "SOFTWARE\\A\\B\\C";
    EXPECT_TRUE(WriteRegString(HKEY_CURRENT_USER, deep, "V", "one"));
    EXPECT_TRUE(WriteRegString(HKEY_CURRENT_USER, deep, "V", "two"));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, deep, "V"), "two");
    // The other root is a different place.
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, deep, "V"), "");
}

TEST_F(RegistryAccessTest, FailuresReadAsEmptyOrFalse) {
    WriteRegString(HKEY_LOCAL_MACHINE, kKey, "Path", "C:\\T");
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\NoSuchKey", "Path"), "");
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kKey, "NoSuchValue"), "");
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kKey, ""), "") << "no default value set";
    // No key can be created below a handle that is not a key.
    EXPECT_FALSE(WriteRegString(reinterpret_cast<HKEY>(0x12345678), "X", "V", "d"));
}

TEST_F(RegistryAccessTest, TooLongValuesReadAsEmpty) {
    for (size_t length : {260u, 261u, 300u, 2000u}) {
        SCOPED_TRACE(length);
        // Written through the layer itself: the write has no length limit.
        EXPECT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, kKey, "Long", std::string(length, 'y')));
        EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kKey, "Long"), "");
    }
}

TEST_F(RegistryAccessTest, ValueFillingTheBufferWithoutNulIsCut) {
    // 260 bytes and no terminating NUL: the text must end inside the
    // buffer, at 259 characters, rather than run on past it.
    std::string data(259, 'z');
    data += 'Q';
    data += std::string(40, 'R');  // bytes after the stored data
    for (DWORD type : {static_cast<DWORD>(REG_SZ), static_cast<DWORD>(REG_BINARY)}) {
        SCOPED_TRACE(type);
        SetRaw("Full", type, data, 260);
        EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kKey, "Full"), std::string(259, 'z'));
    }
}

TEST_F(RegistryAccessTest, OtherValueTypesAreTakenAsText) {
    // The stored type is not examined: the bytes are read up to their NUL.
    SetRaw("Binary", REG_BINARY, std::string("abc\0def", 7), 7);
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kKey, "Binary"), "abc");
    SetRaw("Expand", REG_EXPAND_SZ, std::string("%WINDIR%\\x\0", 11), 11);
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kKey, "Expand"), "%WINDIR%\\x")
        << "environment strings are not expanded";
}

}  // namespace
