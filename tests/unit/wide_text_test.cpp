// Text at the Windows boundary: UTF-8 inside, UTF-16 for the wide calls, the
// ANSI code page (1252 in the test prefixes) only for text written in it,
// and path lengths counted as the file system counts them.
#include <gtest/gtest.h>

#include <string>

#include "platform/path_containment.h"
#include "platform/letter_case.h"
#include "platform/paths.h"
#include "platform/wide_text.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

std::string Repeat(const std::string& text, size_t times) {
    std::string all;
    for (size_t i = 0; i < times; ++i) all += text;
    return all;
}

TEST(WideText, RoundTripsEveryScript) {
    for (const char* text : {"", "C:\\Program Files (x86)\\Tavelon 6", "Größe été", "Алиса 下载 🎉",
                             "Ωmega\\Ζ", "\xf0\x9f\x8e\x89\xf0\x9f\x8e\x89"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(platform::Narrow(platform::Wide(text)), text);
        EXPECT_TRUE(platform::IsUtf8(text));
    }
    EXPECT_EQ(platform::Wide("Ω🎉"), std::wstring(L"\u03a9\U0001F389"));
}

TEST(WideText, AnsiCodePageTextIsTold) {
    struct Case {
        const char* note;
        std::string text;
        bool utf8;
        const char* fromAnsi;  // the text read in code page 1252
    } const cases[] = {
        {"ASCII is both", "readme.txt", true, "readme.txt"},
        {"a letter of 1252", "Gr\xf6\xdf" "e", false, "Größe"},
        {"a sequence cut short", "a\xd0", false, "aÐ"},
        {"the euro sign of 1252", "\x80 5", false, "€ 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(platform::IsUtf8(c.text), c.utf8);
        EXPECT_EQ(platform::FromAnsiCodePage(c.text), c.fromAnsi);
    }
}

TEST(WideText, LowerCaseOfEveryScript) {
    EXPECT_EQ(platform::LowerText("STARTUP"), "startup");
    EXPECT_EQ(platform::LowerText("АВТОЗАГРУЗКА Ω"), "автозагрузка ω");
    EXPECT_EQ(platform::LowerText("DÉMARRAGE 下载"), "démarrage 下载");
}

TEST(PathLength, CountedInUtf16UnitsNotBytes) {
    struct Case {
        const char* note;
        std::string path;
        size_t units;
    } const cases[] = {
        {"ASCII", "C:\\" + std::string(256, 'x'), 259},
        {"two bytes a character", "C:\\" + Repeat("Ж", 256), 259},
        {"three bytes a character", "C:\\" + Repeat("下", 256), 259},
        {"four bytes and two units", "C:\\" + Repeat("🎉", 128), 259},
        {"one unit over", "C:\\" + Repeat("Ж", 257), 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(platform::Utf16Length(c.path), c.units);
        EXPECT_EQ(platform::FitsPathBuffer(c.path), c.units <= 259);
    }
}

// Folders of 200 Cyrillic letters take over 400 bytes in UTF-8 and fit the
// file system's 259 units: they resolve and hold files as any other. (Four
// names of 50: the Linux side under Wine takes at most 255 bytes a name.)
TEST(PathLength, LongNamesOfSeveralBytesAreNotCut) {
    TempFolder dir;
    std::string folder = dir.path();
    for (int i = 0; i < 4; ++i) {
        folder += "\\" + Repeat("Ж", 50);
        ASSERT_TRUE(CreateDirectoryW(platform::Wide(folder).c_str(), nullptr)) << i;
    }
    ASSERT_GT(folder.size(), 400u);
    ASSERT_TRUE(platform::FitsPathBuffer(folder + "\\Ωmega.txt"));
    const std::string file = platform::PathInsideFolder(folder, "Ωmega.txt");
    EXPECT_EQ(file, folder + "\\Ωmega.txt");
    WriteFileText(file, "kept");
    EXPECT_EQ(ReadFileText(file), "kept");
    EXPECT_TRUE(platform::FolderExists(folder));
    EXPECT_EQ(platform::FullPath(folder + "\\.\\x\\..\\Ωmega.txt"), file);
}

}  // namespace
