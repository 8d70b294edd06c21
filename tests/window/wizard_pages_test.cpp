// The wizard's pages in the real setup.exe: the version on the welcome
// page, the agreement text, the install mode and the folder browser of the
// destination page with its rules, and the checks of the group page.
#include <gtest/gtest.h>

#include <memory>

#include "browser.h"
#include "expected.h"
#include "installation.h"
#include "instance_helpers.h"
#include "sandbox.h"
#include "wizard_driver.h"
#include "wizard_states.h"
#include "resources/resource.h"

using namespace testing_support;

namespace {

constexpr int kBrowserTitle = 14146;
constexpr int kBrowserNewFolder = 14150;

const char kRights[] = "\nCopyright (C) 1999-2008 Orvane Technology LLC.\nAll rights reserved.";

class WizardPages : public ::testing::Test {
protected:
    void SetUp() override {
        InstallBrowserStandIn();
        m_source = CopyRelease("C:\\src");
    }
    void TearDown() override { m_wizard.reset(); }

    // Starts the wizard (answering the version question Yes when one is
    // asked first) and goes to page.
    void Open(WizardStep page, const std::string& source = "", const std::string& workingFolder = "") {
        m_wizard.reset(new WizardRun(source.empty() ? m_source : source, "", workingFolder));
        ASSERT_TRUE(m_wizard->started());
        ASSERT_NE(m_wizard->WaitForFrame(), nullptr) << "the wizard didn't open";
        ASSERT_TRUE(NextTo(*m_wizard, page));
    }

    WizardRun& wizard() { return *m_wizard; }
    HWND Item(int id) { return m_wizard->PageItem(id); }
    std::string FolderShown() { return WizardRun::Text(Item(IDC_FOLDER_TEXT)); }

    // Browse, the folder picked in the browser, OK.
    void Pick(const std::string& folder) {
        wizard().PostClick(Item(IDC_BROWSE));
        HWND browser = wizard().WaitForBrowser();
        ASSERT_NE(browser, nullptr) << "no folder browser";
        ASSERT_TRUE(wizard().SelectInBrowser(browser, folder)) << WizardRun::BrowserNameBox(browser);
        ASSERT_TRUE(wizard().CloseBrowser(browser, IDOK));
    }

    std::string m_source;
    std::unique_ptr<WizardRun> m_wizard;
};

TEST_F(WizardPages, WelcomeShowsTheVersionBeingInstalled) {
    struct Case {
        const char* variant;  // the product in the source folder; "" the release's 6.0.1.0
        const char* line;
    } const cases[] = {
        {"", "Tavelon ver. 6.00.01 "},
        {"6.0.2.0", "Tavelon ver. 6.00.02 "},
        {"6.0.0.99", "Tavelon ver. 6.00.00 Beta 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string source = CopyRelease(std::string("C:\\src-") + (*c.variant ? c.variant : "release"), c.variant);
        Open(kWelcomePage, source);
        EXPECT_EQ(WizardRun::Text(Item(IDC_VERSION_TEXT)), c.line + std::string(kRights));
        // Left and come back to, it reads the same.
        ASSERT_TRUE(NextTo(wizard(), kAgreementPage));
        ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDC_BACK)));
        EXPECT_EQ(WizardRun::Text(Item(IDC_VERSION_TEXT)), c.line + std::string(kRights));
    }
}

TEST_F(WizardPages, AgreementTextFromTheCurrentFolder) {
    // CR LF line ends, a character of the ANSI code page (shown as that
    // character, read back here in UTF-8), more lines than the box shows.
    std::string written = "Licence of the release\r\nCaf\xe9 terms\r\n";
    std::string release = "Licence of the release\r\nCafé terms\r\n";
    for (int i = 0; i < 60; ++i) {
        written += "Clause " + std::to_string(i) + "\r\n";
        release += "Clause " + std::to_string(i) + "\r\n";
    }
    WriteFileText(m_source + "\\agreement.txt", written);
    CreateDirectoryA("C:\\elsewhere", nullptr);
    WriteFileText("C:\\elsewhere\\agreement.txt", "Another text\r\n");
    CreateDirectoryA("C:\\nothing", nullptr);
    // A release without the file.
    const std::string bare = CopyRelease("C:\\bare");
    DeleteFileA((bare + "\\agreement.txt").c_str());

    struct Case {
        std::string source;
        const char* currentFolder;
        std::string text;
    } const cases[] = {
        {m_source, "C:\\src", release},
        {m_source, "C:\\elsewhere", "Another text\r\n"},
        // None in the current folder: the one beside the setup.
        {m_source, "C:\\nothing", release},
        {bare, "C:\\nothing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " from " + c.currentFolder);
        Open(kAgreementPage, c.source, c.currentFolder);
        HWND text = Item(IDC_AGREEMENT_TEXT);
        EXPECT_EQ(WizardRun::Text(text), c.text);
        // Shown from its first line, nothing selected.
        DWORD_PTR first = 99, selection = 99;
        SendMessageTimeoutA(text, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_NORMAL, kWizardDeadline, &first);
        SendMessageTimeoutA(text, EM_GETSEL, 0, 0, SMTO_NORMAL, kWizardDeadline, &selection);
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(LOWORD(selection), HIWORD(selection)) << "a selection";
        // "Yes" goes on, with or without a text.
        ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDOK)));
        EXPECT_EQ(ShownPage(wizard()), kDestinationPage);
    }

    // The page reads the file each time it opens (the current folder's,
    // now that there is one).
    ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDC_BACK)));
    WriteFileText("C:\\nothing\\agreement.txt", "Written meanwhile\r\n");
    ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDC_BACK)));
    ASSERT_TRUE(NextTo(wizard(), kAgreementPage));
    EXPECT_EQ(WizardRun::Text(Item(IDC_AGREEMENT_TEXT)), "Written meanwhile\r\n");
}

// However the agreement page is reached, by Next or by "< Back" (which
// leaves the focus on Back), Enter means "Yes" and Escape "No".
TEST_F(WizardPages, AgreementEnterMeansYesEscapeNoHoweverReached) {
    Open(kAgreementPage);
    for (bool byBack : {false, true}) {
        for (UINT key : {VK_RETURN, VK_ESCAPE}) {
            SCOPED_TRACE(std::string(byBack ? "reached by Back" : "reached by Next") +
                         (key == VK_RETURN ? ", Enter" : ", Escape"));
            if (byBack) {
                ASSERT_TRUE(NextTo(wizard(), kDestinationPage));
                ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDC_BACK)));
            } else {
                ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDC_BACK)));
                ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDOK)));
            }
            ASSERT_EQ(ShownPage(wizard()), kAgreementPage);
            EXPECT_EQ(wizard().Focus(), wizard().FrameItem(IDOK)) << "the focus on Yes";
            wizard().PressKey(key);
            if (key == VK_RETURN) {
                // A posted key comes after any sent message: wait for the page.
                ASSERT_TRUE(WaitUntil([&] { return ShownPage(wizard()) == kDestinationPage; }, kWizardDeadline))
                    << "Enter didn't mean Yes";
                ASSERT_TRUE(wizard().Sync());
                ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDC_BACK)));
            } else {
                HWND box = wizard().WaitForMessageBox();
                ExpectCancelQuestion(wizard(), box);
                ASSERT_TRUE(wizard().Answer(box, IDNO));
                ExpectFrameState(wizard(), kAgreementPage);
            }
            ASSERT_EQ(ShownPage(wizard()), kAgreementPage);
        }
    }
}

TEST_F(WizardPages, InstallModeIsSavedWhenThePageIsLeft) {
    Open(kDestinationPage);
    const std::string folder = PersonsDefaultInstallDir();
    EXPECT_EQ(FolderShown(), folder);
    EXPECT_EQ(WizardRun::Text(Item(IDC_FOLDER_NOTE)), expected::kFolderNote);
    EXPECT_EQ(WizardRun::Check(Item(IDC_CURRENT_USER)), BST_CHECKED) << "a fresh install is per user";
    EXPECT_EQ(WizardRun::Check(Item(IDC_ALL_USERS)), BST_UNCHECKED);

    struct Case {
        int choose;
        int leaveBy;  // Back returns through the agreement page's "Yes"
    } const cases[] = {{IDC_ALL_USERS, IDC_BACK}, {IDC_CURRENT_USER, IDOK}, {IDC_ALL_USERS, IDOK}, {IDC_CURRENT_USER, IDC_BACK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.choose) + (c.leaveBy == IDC_BACK ? " left by Back" : " left by Next"));
        ASSERT_TRUE(wizard().Click(Item(c.choose)));
        ASSERT_TRUE(wizard().Click(wizard().FrameItem(c.leaveBy)));
        if (c.leaveBy == IDC_BACK) ASSERT_TRUE(NextTo(wizard(), kDestinationPage));
        else ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDC_BACK)));
        ASSERT_EQ(ShownPage(wizard()), kDestinationPage);
        EXPECT_EQ(WizardRun::Check(Item(c.choose)), BST_CHECKED);
        EXPECT_EQ(WizardRun::Check(Item(c.choose == IDC_ALL_USERS ? IDC_CURRENT_USER : IDC_ALL_USERS)), BST_UNCHECKED);
        // A fresh install's default folder follows the mode.
        EXPECT_EQ(FolderShown(), c.choose == IDC_ALL_USERS ? DefaultInstallDir() : folder);
    }
}

// Until the person picks a folder of their own, the folder follows the
// mode; after that it stays, whichever mode is chosen.
TEST_F(WizardPages, DefaultFolderFollowsTheModeUntilOneIsPicked) {
    Open(kDestinationPage);
    const struct {
        int choose;
        std::string shown;
    } before[] = {{IDC_ALL_USERS, DefaultInstallDir()},
                  {IDC_CURRENT_USER, PersonsDefaultInstallDir()},
                  {IDC_ALL_USERS, DefaultInstallDir()}};
    for (const auto& c : before) {
        ASSERT_TRUE(wizard().Click(Item(c.choose)));
        EXPECT_EQ(FolderShown(), c.shown);
    }
    CreateDirectoryA("C:\\Mine", nullptr);
    Pick("C:\\Mine");
    ASSERT_EQ(FolderShown(), "C:\\Mine");
    for (int choose : {IDC_CURRENT_USER, IDC_ALL_USERS, IDC_CURRENT_USER}) {
        ASSERT_TRUE(wizard().Click(Item(choose)));
        EXPECT_EQ(FolderShown(), "C:\\Mine");
    }
}

TEST_F(WizardPages, BrowseCancelledChangesNothing) {
    const std::string folder = PersonsDefaultInstallDir();
    CreateDirectoryA("C:\\Was empty", nullptr);
    struct Case {
        const char* destination;  // "" the default folder, which doesn't exist
        bool existed;
    } const cases[] = {{"", false}, {"C:\\Was empty", true}};
    Open(kDestinationPage);
    for (const Case& c : cases) {
        const std::string destination = *c.destination ? c.destination : folder;
        SCOPED_TRACE(destination);
        if (*c.destination) Pick(destination);
        ASSERT_EQ(FolderShown(), destination);
        wizard().PostClick(Item(IDC_BROWSE));
        HWND browser = wizard().WaitForBrowser();
        ASSERT_NE(browser, nullptr);
        // The destination is there for the browser to open on, made for it
        // when it was missing. (Which folder the browser shows first is not
        // looked at: Wine's browser at times fails to go to a folder named
        // by path, most often in the first browser a program opens.)
        EXPECT_EQ(WizardRun::Text(GetDlgItem(browser, kBrowserTitle)), expected::kBrowseTitle);
        EXPECT_TRUE(FolderExists(destination));
        if (!*c.destination) {
            ASSERT_TRUE(wizard().SelectInBrowser(browser, destination));  // as it should open
            wizard().SaveScreenshot("4-browse");
        }
        ASSERT_TRUE(wizard().CloseBrowser(browser, IDCANCEL));
        EXPECT_EQ(FolderShown(), destination);
        EXPECT_EQ(WizardRun::Text(Item(IDC_FOLDER_NOTE)), expected::kFolderNote);
        // An empty destination goes, whether Browse made it or not; the
        // install makes it again.
        EXPECT_FALSE(FolderExists(destination));
    }
}

TEST_F(WizardPages, BrowseChoosesTheDestination) {
    CreateDirectoryA("C:\\Apps", nullptr);
    WriteFileText("C:\\Apps\\Other.exe", "another program");
    for (const char* folder : {"C:\\Empty", "C:\\Copy6", "C:\\Old5", "C:\\Old4"}) CreateDirectoryA(folder, nullptr);
    WriteFileText("C:\\Copy6\\Tavlo6.exe", "a copy of this version");
    WriteFileText("C:\\Old5\\Tavlo5.exe", "version 5");
    WriteFileText("C:\\Old4\\Tavlo.exe", "version 4");

    struct Case {
        const char* picked;
        const char* destination;  // null: message 14, the destination stays
        bool pickedFolderStays;
    } const cases[] = {
        {"C:\\Apps", "C:\\Apps\\Tavelon 6", true},   // holds other things
        {"C:\\Empty", "C:\\Empty", false},            // empty: taken, and removed until the install
        {"C:\\Copy6", "C:\\Copy6", true},             // a copy of this version: re-install there
        {"C:\\Old5", nullptr, true},                  // version 5
        {"C:\\Old4", nullptr, true},                  // version 4
        {"C:\\", "C:\\Tavelon 6", true},              // a drive: no doubled backslash
    };
    Open(kDestinationPage);
    std::string destination = FolderShown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        wizard().PostClick(Item(IDC_BROWSE));
        HWND browser = wizard().WaitForBrowser();
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(wizard().SelectInBrowser(browser, c.picked)) << WizardRun::BrowserNameBox(browser);
        wizard().PostClick(GetDlgItem(browser, IDOK));
        if (c.destination == nullptr) {
            HWND box = wizard().WaitForMessageBox();
            ExpectWizardBox(wizard(), box, expected::kOldVersionFolder, IDI_EXCLAMATION);
            ASSERT_TRUE(wizard().Answer(box, IDOK));
        } else {
            ASSERT_TRUE(WaitUntil([browser] { return !IsWindow(browser); }, kWizardDeadline));
            ASSERT_TRUE(wizard().Sync());
            EXPECT_EQ(wizard().ShownMessageBox(), nullptr);
            destination = c.destination;
        }
        EXPECT_EQ(FolderShown(), destination);
        // A fresh install keeps the template's note, even over a copy.
        EXPECT_EQ(WizardRun::Text(Item(IDC_FOLDER_NOTE)), expected::kFolderNote);
        EXPECT_EQ(FolderExists(c.picked), c.pickedFolderStays);
    }

    // A folder made with the browser's own button is taken as it is, and
    // removed until the install makes it again.
    wizard().PostClick(Item(IDC_BROWSE));
    HWND browser = wizard().WaitForBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(wizard().SelectInBrowser(browser, "C:\\Apps"));
    ASSERT_TRUE(wizard().Click(GetDlgItem(browser, kBrowserNewFolder)));
    ASSERT_TRUE(FolderExists("C:\\Apps\\New Folder"));
    ASSERT_TRUE(wizard().CloseBrowser(browser, IDOK));
    EXPECT_EQ(FolderShown(), "C:\\Apps\\New Folder");
    EXPECT_FALSE(FolderExists("C:\\Apps\\New Folder"));

    // The install goes where the page said.
    ASSERT_TRUE(NextTo(wizard(), kReadyPage));
    ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDOK)));
    ASSERT_TRUE(wizard().WaitForInstallEnd());
    ExpectFrameState(wizard(), kFinishedPage);
    EXPECT_TRUE(FileExists("C:\\Apps\\New Folder\\Tavlo6.exe"));
    EXPECT_EQ(RegValue(HKEY_CURRENT_USER, expected::kProductKey, "Path"), "C:\\Apps\\New Folder");
    EXPECT_FALSE(FolderExists(PersonsDefaultInstallDir()));
}

TEST_F(WizardPages, NoteOverAnEarlierInstallation) {
    ASSERT_TRUE(RunSetup(m_source, "-s").finished);
    const std::string installed = DefaultInstallDir();
    ASSERT_TRUE(FileExists(installed + "\\Tavlo6.exe"));
    CreateDirectoryA("C:\\Apps", nullptr);
    WriteFileText("C:\\Apps\\Other.exe", "another program");

    // The same version: the wizard opens after a Yes to the question.
    m_wizard.reset(new WizardRun(m_source));
    HWND question = m_wizard->WaitForMessageBox();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(m_wizard->Answer(question, IDYES));
    ASSERT_NE(m_wizard->WaitForFrame(), nullptr);
    ASSERT_TRUE(NextTo(wizard(), kDestinationPage));
    EXPECT_EQ(FolderShown(), installed);
    EXPECT_EQ(WizardRun::Text(Item(IDC_FOLDER_NOTE)), expected::kPreviousCopy);
    EXPECT_EQ(WizardRun::Check(Item(IDC_ALL_USERS)), BST_CHECKED) << "the earlier installation's mode";

    Pick("C:\\Apps");
    EXPECT_EQ(FolderShown(), "C:\\Apps\\Tavelon 6");
    EXPECT_EQ(WizardRun::Text(Item(IDC_FOLDER_NOTE)), expected::kFolderNote);
    Pick(installed);
    EXPECT_EQ(FolderShown(), installed);
    EXPECT_EQ(WizardRun::Text(Item(IDC_FOLDER_NOTE)), expected::kPreviousCopy);
}

TEST_F(WizardPages, GroupNameIsCheckedOnNextAndBack) {
    Open(kGroupPage);
    HWND name = Item(IDC_GROUP_NAME);
    EXPECT_EQ(WizardRun::Text(name), "Tavelon 6");
    EXPECT_EQ(WizardRun::Check(Item(IDC_AUTOSTART)), BST_UNCHECKED);
    EXPECT_EQ(WizardRun::Check(Item(IDC_DESKTOP_ICON)), BST_CHECKED);

    struct Case {
        const char* name;
        const char* message;
    } const cases[] = {
        {"ab", expected::kGroupTooShort},
        {"   ", expected::kGroupTooShort},
        {"", expected::kGroupTooShort},
        {"Startup", expected::kGroupReserved},
        {"STARTUP", expected::kGroupReserved},
        {" startup\t", expected::kGroupReserved},
        // The install trims "\\" and "/" and resolves the name below the
        // programs folder: these would all make the Startup folder, the
        // programs folder itself or a folder outside it.
        {"Startup\\", expected::kGroupReserved},
        {"/Startup", expected::kGroupReserved},
        {"Startup.", expected::kGroupReserved},
        {"x\\..\\Startup", expected::kGroupReserved},
        {"\\\\\\", expected::kGroupTooShort},
        {"..\\x", expected::kGroupReserved},
        {"abc\\..", expected::kGroupReserved},
    };
    for (const Case& c : cases) {
        for (int button : {IDOK, IDC_BACK}) {
            SCOPED_TRACE(std::string("\"") + c.name + (button == IDOK ? "\", Next" : "\", Back"));
            ASSERT_TRUE(wizard().Type(name, c.name));
            wizard().PostClick(wizard().FrameItem(button));
            HWND box = wizard().WaitForMessageBox();
            ExpectWizardBox(wizard(), box, c.message, IDI_EXCLAMATION);
            if (button == IDOK && std::string(c.name) == "ab") wizard().SaveScreenshot("6-group-error");
            ASSERT_TRUE(wizard().Answer(box, IDOK));
            ExpectFrameState(wizard(), kGroupPage, false);
            EXPECT_EQ(WizardRun::Text(name), c.name) << "the typed text stays";
        }
    }

    // Accepted names are trimmed; the check boxes are saved with them.
    ASSERT_TRUE(wizard().Type(name, "  abc  "));
    ASSERT_TRUE(wizard().Click(Item(IDC_AUTOSTART)));
    ASSERT_TRUE(wizard().Click(Item(IDC_DESKTOP_ICON)));
    ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDOK)));
    ExpectFrameState(wizard(), kReadyPage);
    ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDC_BACK)));
    ExpectFrameState(wizard(), kGroupPage);
    name = Item(IDC_GROUP_NAME);
    EXPECT_EQ(WizardRun::Text(name), "abc");
    EXPECT_EQ(WizardRun::Check(Item(IDC_AUTOSTART)), BST_CHECKED);
    EXPECT_EQ(WizardRun::Check(Item(IDC_DESKTOP_ICON)), BST_UNCHECKED);

    // Saved on Back as well, and installed so.
    ASSERT_TRUE(wizard().Type(name, "Tools\\Tavelon"));
    ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDC_BACK)));
    ASSERT_TRUE(NextTo(wizard(), kReadyPage));
    ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDOK)));
    ASSERT_TRUE(wizard().WaitForInstallEnd());
    ExpectFrameState(wizard(), kFinishedPage);
    const std::string programs = ShellFolder("Programs");
    EXPECT_TRUE(FileExists(programs + "\\Tools\\Tavelon\\Tavelon 6.lnk"));
    EXPECT_TRUE(FileExists(ShellFolder("Startup") + "\\Tavelon 6.lnk"));
    EXPECT_FALSE(FileExists(ShellFolder("Desktop") + "\\Tavelon 6.lnk"));
}

}  // namespace
