// The wizard with names outside the system's code page (the prefix runs with
// code page 1252): started from a release folder of Cyrillic, Chinese and an
// emoji, with an agreement in UTF-8, a destination picked in the folder
// browser and a group name typed in other scripts; and what it installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "browser.h"
#include "expected.h"
#include "installation.h"
#include "instance_helpers.h"
#include "platform/wide_text.h"
#include "sandbox.h"
#include "wizard_driver.h"
#include "wizard_states.h"
#include "resources/resource.h"

using namespace testing_support;

namespace {

const char kSource[] = "C:\\Загрузки 下载 🎉\\Тавелон";
const char kPicked[] = "C:\\Программы Ω";
const char kGroup[] = "Тавелон Ω 下载 🎉";
const char kAgreement[] = "Лицензионное соглашение · 许可协议 · Άδεια χρήσης\r\nCafé 🎉\r\n";

TEST(WizardUnicode, InstallsFromAndIntoFoldersOutsideTheCodePage) {
    InstallBrowserStandIn();
    CreateDirectoryW(L"C:\\Загрузки 下载 🎉", nullptr);
    CreateDirectoryW(platform::Wide(kSource).c_str(), nullptr);
    CopyRelease(kSource);
    WriteFileText(std::string(kSource) + "\\agreement.txt", "\xef\xbb\xbf" + std::string(kAgreement));
    CreateDirectoryW(platform::Wide(kPicked).c_str(), nullptr);
    // The user's start menu below a folder outside the code page.
    const std::string programs = "C:\\users\\Алиса 下载\\Программы";
    CreateDirectoryW(L"C:\\users\\Алиса 下载", nullptr);
    CreateDirectoryW(platform::Wide(programs).c_str(), nullptr);
    RegSet(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
           "Programs", programs);

    WizardRun wizard(kSource);
    ASSERT_TRUE(wizard.started());
    ASSERT_NE(wizard.WaitForFrame(), nullptr) << "the wizard didn't open: the setup took itself for damaged";

    ASSERT_TRUE(NextTo(wizard, kAgreementPage));
    EXPECT_EQ(WizardRun::Text(wizard.PageItem(IDC_AGREEMENT_TEXT)), kAgreement);
    wizard.SaveScreenshot("unicode-agreement");

    // An empty folder picked in the browser is the destination itself.
    ASSERT_TRUE(NextTo(wizard, kDestinationPage));
    wizard.PostClick(wizard.PageItem(IDC_BROWSE));
    HWND browser = wizard.WaitForBrowser();
    ASSERT_NE(browser, nullptr) << "no folder browser";
    ASSERT_TRUE(wizard.SelectInBrowser(browser, kPicked)) << WizardRun::BrowserNameBox(browser);
    wizard.SaveScreenshot("unicode-browse");
    ASSERT_TRUE(wizard.CloseBrowser(browser, IDOK));
    EXPECT_EQ(WizardRun::Text(wizard.PageItem(IDC_FOLDER_TEXT)), kPicked);
    wizard.SaveScreenshot("unicode-destination");

    ASSERT_TRUE(NextTo(wizard, kGroupPage));
    const HWND name = wizard.PageItem(IDC_GROUP_NAME);
    ASSERT_TRUE(wizard.Type(name, kGroup));
    EXPECT_EQ(WizardRun::Text(name), kGroup);
    wizard.SaveScreenshot("unicode-group");

    ASSERT_TRUE(NextTo(wizard, kReadyPage));
    ASSERT_TRUE(wizard.Click(wizard.FrameItem(IDOK)));
    ASSERT_TRUE(wizard.WaitForInstallEnd());
    EXPECT_EQ(WizardRun::Text(wizard.PageItem(IDC_READY_TEXT)), expected::kInstalledOk);
    wizard.SaveScreenshot("unicode-finished");
    ASSERT_TRUE(wizard.Click(wizard.FrameItem(IDOK)));
    ASSERT_TRUE(wizard.WaitForEnd());

    // The group of the typed name in the current user's programs folder
    // (the wizard's default mode), its shortcuts pointing into the folder.
    const std::string dir = kPicked;
    EXPECT_EQ(RegValue(HKEY_CURRENT_USER, expected::kProductKey, "Path"), dir);
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kProductKey));
    ASSERT_EQ(ShellFolder("Programs"), programs);
    const std::string group = programs + "\\" + kGroup;
    const LinkInfo link = ReadLink(group + "\\Tavelon 6.lnk");
    EXPECT_TRUE(link.loaded) << group;
    EXPECT_EQ(link.shellTarget, dir + "\\Tavlo6.exe");
    const std::vector<std::string> log = ReadLines(dir + "\\TavUnInst.log");
    EXPECT_NE(std::find(log.begin(), log.end(), "Made Dir: " + group), log.end());
    KillProcesses("Tavlo6.exe");
}

}  // namespace
