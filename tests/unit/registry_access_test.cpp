// Registry values as strings, in a redirected registry.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry_access.h"
#include "platform/handles.h"
#include "platform/wide_text.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

constexpr char kKey[] = "SOFTWARE\\Orvane\\Tavelon 6";

// Stores data as given: the first units UTF-16 units of type, no NUL added.
void SetRaw(const wchar_t* value, DWORD type, const std::wstring& data, size_t units) {
    platform::RegKey key;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Orvane\\Tavelon 6", key.receive()),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key.get(), value, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(units * sizeof(wchar_t))),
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
        {"letters of the code page", "Group", "Größe été"},
        {"letters outside the code page", "Folder", "C:\\Алиса 下载 🎉\\Ω"},
        {"259 characters, the longest that fits", "Long", std::string(259, 'x')},
        {"259 characters of two bytes each in UTF-8", "Cyrillic", [] {
             std::string text;
             for (int i = 0; i < 259; ++i) text += "Ж";
             return text;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, kKey, c.value, c.data));
        EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kKey, c.value != nullptr ? c.value : ""),
                  c.data);
        DWORD type = 0, size = 0;
        platform::RegKey key;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, key.receive()), ERROR_SUCCESS);
        const std::wstring wideName = c.value != nullptr ? platform::Wide(c.value) : std::wstring();
        EXPECT_EQ(RegQueryValueExW(key.get(), c.value != nullptr ? wideName.c_str() : nullptr, nullptr,
                                   &type, nullptr, &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(size, (platform::Wide(c.data).size() + 1) * sizeof(wchar_t))
            << "stored in UTF-16 with its NUL";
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
    // 260 characters and no terminating NUL: the text must end inside the
    // buffer, at 259 characters, rather than run on past it.
    std::wstring data(259, L'z');
    data += L'Q';
    data += std::wstring(40, L'R');  // characters after the stored data
    for (DWORD type : {static_cast<DWORD>(REG_SZ), static_cast<DWORD>(REG_BINARY)}) {
        SCOPED_TRACE(type);
        SetRaw(L"Full", type, data, 260);
        EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kKey, "Full"), std::string(259, 'z'));
    }
}

TEST_F(RegistryAccessTest, OtherValueTypesAreTakenAsText) {
    // The stored type is not examined: the characters are read up to their NUL.
    SetRaw(L"Binary", REG_BINARY, std::wstring(L"abc\0def", 7), 7);
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kKey, "Binary"), "abc");
    SetRaw(L"Expand", REG_EXPAND_SZ, std::wstring(L"%WINDIR%\\x\0", 11), 11);
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kKey, "Expand"), "%WINDIR%\\x")
        << "environment strings are not expanded";
}

}  // namespace
