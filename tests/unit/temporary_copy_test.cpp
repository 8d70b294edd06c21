// Which file may take the self-deleting copy's mode: a uni*.tmp file in
// the uninstaller's tav* folder in the temporary folder, or directly in the
// temporary folder, which the test points at a folder of its own through
// TMP (GetTempPathW reads it first).
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "sandbox.h"
#include "uninstall/temporary_copy.h"

using namespace testing_support;

namespace {

std::string Upper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    return text;
}

TEST(TemporaryCopy, OnlyACopyNameInTheTemporaryFolderOrTheCopysFolder) {
    TempFolder temp;
    TempFolder other;
    CreateDirectoryA((temp / "sub").c_str(), nullptr);
    char saved[MAX_PATH] = {0};
    const DWORD savedSize = GetEnvironmentVariableA("TMP", saved, sizeof saved);
    ASSERT_TRUE(SetEnvironmentVariableA("TMP", temp.path().c_str()));

    const struct {
        std::string path;
        bool copy;
    } cases[] = {
        {temp / "uni3F2A.tmp", true},
        {temp / "UNI1.TMP", true},
        {Upper(temp.path()) + "\\uni1.tmp", true},           // letter case doesn't count
        {temp / "sub\\..\\uni1.tmp", true},                   // resolved first
        {temp.path() + "\\\\uni1.tmp", true},
        {temp / "uni.tmp", false},                            // no unique part
        {temp / "setup.exe", false},
        {temp / "TavUnInst.exe", false},
        {temp / "uni1.tmp.exe", false},
        {temp / "sub\\uni1.tmp", false},                      // below it, not in its own folder
        {temp / "tav0123abcd\\uni1.tmp", true},              // in the uninstaller's folder for it
        {temp / "TAV0123ABCD\\UNI1.TMP", true},
        {temp / "tav0123abcd\\setup.exe", false},
        {temp / "tav0123abc\\uni1.tmp", false},               // no folder the uninstaller makes
        {temp / "tav0123abcd\\x\\uni1.tmp", false},
        {other / "tav0123abcd\\uni1.tmp", false},
        {other / "uni1.tmp", false},
        {"uni1.tmp", false},                                  // no folder at all
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsTemporaryCopyPath(c.path), c.copy);
    }

    SetEnvironmentVariableA("TMP", savedSize > 0 && savedSize < sizeof saved ? saved : nullptr);
}

}  // namespace
