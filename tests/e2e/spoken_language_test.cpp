// The language of a run end to end: "-lang" for the installer, the language
// stored with the installation, which its uninstaller and the uninstaller's
// temporary copy speak, and an unknown code, which is English and said so
// in the run log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "expected.h"
#include "framework/string_table.h"
#include "installation.h"
#include "resources/resource.h"
#include "sandbox.h"
#include "uninstall_run.h"

using namespace testing_support;

namespace {

constexpr LANGID kGerman = 0x0407;
constexpr LANGID kJapanese = 0x0411;

std::string StoredLanguage() {
    return RegValue(HKEY_LOCAL_MACHINE, expected::kProductKey, "Language");
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class InstalledInGerman : public ::testing::Test {
protected:
    void SetUp() override {
        const RunResult r = RunSetup(CopyRelease("C:\\src"), "-lang DE -s");
        ASSERT_TRUE(r.finished);
        ASSERT_TRUE(r.dialogs.empty()) << r.dialogs[0].text;
        m_uninstaller = DefaultInstallDir() + "\\TavUnInst.exe";
        ASSERT_EQ(StoredLanguage(), "de") << "stored by its code, as the program spells it";
    }

    // Runs the uninstaller with arguments, answers Yes and OK, and expects
    // its question and the copy's closing message in language.
    void ExpectRemovalSpeaks(const std::string& arguments, LANGID language) {
        const UninstallRun run =
            RunUninstaller("\"" + m_uninstaller + "\"" + arguments, "C:\\", {IDYES, IDOK});
        ASSERT_EQ(run.dialogs.size(), 2u);
        EXPECT_EQ(run.dialogs[0].caption, LoadStringIn(IDS_SETUP_TITLE, language));
        EXPECT_EQ(run.dialogs[0].text, LoadStringIn(IDS_CONFIRM_UNINSTALL, language));
        EXPECT_EQ(run.dialogs[1].caption, LoadStringIn(IDS_APP_TITLE, language));
        EXPECT_EQ(run.dialogs[1].text, LoadStringIn(IDS_UNINSTALLED, language));
        EXPECT_EQ(run.copyExit, 0u);
        EXPECT_EQ(StoredLanguage(), "") << "removed with the product's key";
    }

    std::string m_uninstaller;
};

// The copy reads the stored language before the removal takes it away.
TEST_F(InstalledInGerman, TheUninstallerAndItsCopySpeakTheInstallationsLanguage) {
    ExpectRemovalSpeaks("", kGerman);
}

TEST_F(InstalledInGerman, LangTellsTheUninstallerAndItsCopyOtherwise) {
    ExpectRemovalSpeaks(" -lang ja", kJapanese);
}

// The shortcuts keep their English names whatever the language.
TEST_F(InstalledInGerman, ShortcutsKeepTheirNames) {
    const std::string group = ShellFolder("Common Programs") + "\\Tavelon 6";
    for (const char* name : {"Tavelon 6", "Tavelon 6 Help", "Read about Tavelon 6", "Uninstall Tavelon 6"})
        EXPECT_TRUE(ReadLink(group + "\\" + name + ".lnk").loaded) << name;
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kUninstallKey, "DisplayName"), "Tavelon 6");
}

TEST(SpokenLanguage, UnknownCodeIsEnglishAndTheRunLogSaysSo) {
    const std::string log = "C:\\run.log";
    const RunResult r = RunSetup(CopyRelease("C:\\src"), "-s -lang xx-YY -log " + log);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(StoredLanguage(), "en");
    const std::string text = FileText(log);
    EXPECT_NE(text.find("-lang \"xx-YY\" names no language of this program: English"), std::string::npos) << text;
    EXPECT_NE(text.find("language: en (0x0409; -lang"), std::string::npos) << text;
}

// A message box of the installer in the language named, as the setup's
// files are found damaged (the manifest is missing).
TEST(SpokenLanguage, InstallersMessageInTheLanguageNamed) {
    const std::string source = CopyRelease("C:\\src");
    ASSERT_TRUE(DeleteFileA((source + "\\TavUnInst.log").c_str()));
    const RunResult r = RunSetup(source, "-s -lang ja");
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_EQ(r.dialogs[0].caption, LoadStringIn(IDS_APP_TITLE, kJapanese));
    EXPECT_EQ(r.dialogs[0].text, LoadStringIn(IDS_DAMAGED_SETUP, kJapanese));
}

}  // namespace
