// Shortcut files through the shell's link object, read back with the same
// object, and their "Shell Link: " entries in the install log.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/setup_state.h"
#include "install/shortcuts.h"
#include "installation.h"
#include "platform/handles.h"
#include "platform/wide_text.h"
#include "sandbox.h"

namespace {

using testing_support::LinkInfo;
using testing_support::ReadLines;
using testing_support::ReadLink;
using testing_support::AgeFile;
using testing_support::TempFolder;
using testing_support::WriteTime;

// Counts the dialog boxes this thread tries to open and stops them from
// appearing, so that a message box fails the test instead of blocking it.
class MessageBoxWatcher {
public:
    // The count is static because a hook procedure gets no object pointer, so one watcher at a
    // time can count correctly. It starts again at zero here, or the boxes of an earlier test
    // would count in this one. The hook covers the constructing thread alone, and a box opened on
    // another thread would neither be counted nor stopped.
    MessageBoxWatcher() {
        s_count = 0;
        m_hook = SetWindowsHookExA(WH_CBT, &Hook, nullptr, GetCurrentThreadId());
    }
    ~MessageBoxWatcher() { UnhookWindowsHookEx(m_hook); }
    // A copy would hold the same hook handle, and the second destructor would unhook it again.
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;
    bool active() const { return m_hook != nullptr; }
    int count() const { return s_count; }

private:
    // HCBT_CREATEWND arrives before the window is shown, with its handle in wParam. "#32770" is
    // the system's class for dialog boxes, message boxes included. A class name longer than the
    // buffer is cut to 15 characters, which can't make it equal to this 7-character name. Other
    // windows and hook codes are passed on.
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) {
            char cls[16] = {0};
            GetClassNameA(reinterpret_cast<HWND>(wParam), cls, sizeof cls);
            if (strcmp(cls, "#32770") == 0) {
                ++s_count;
                return 1;  // refuse the window: the box returns at once
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static int s_count;
    HHOOK m_hook = nullptr;
};
int MessageBoxWatcher::s_count = 0;

// The settings a test link is saved with; the defaults are what
// CreateShellLink saves for the main program.
struct LinkSettings {
    std::string target;
    std::string workingFolder = "%APPDATA%";
    std::string arguments;
    std::string description;
    std::string icon;
    // Zero saves the link without a hot key.
    WORD key = 0;
};

// Writes the link with the shell object directly and not through CreateShellLink, so a test can
// prepare a file with any settings and leave the install log without an entry for it.
bool SaveLink(const std::string& path, const LinkSettings& s) {
    platform::ComPtr<IShellLinkW> link;
    platform::ComPtr<IPersistFile> file;
    if (!testing_support::NewShellLink(&link, &file)) return false;
    link->SetPath(platform::Wide(s.target).c_str());
    link->SetWorkingDirectory(platform::Wide(s.workingFolder).c_str());
    link->SetArguments(platform::Wide(s.arguments).c_str());
    link->SetDescription(platform::Wide(s.description).c_str());
    // A link saved without an icon reads back as ",0", so an empty icon has to stay unset. Index 1
    // makes a set icon differ from that default in its number as well as its path.
    if (!s.icon.empty()) link->SetIconLocation(platform::Wide(s.icon).c_str(), 1);
    link->SetHotkey(s.key);
    return SUCCEEDED(file->Save(platform::Wide(path).c_str(), TRUE));
}

class ShortcutsTest : public ::testing::Test {
protected:
    // Runs before each test on a new fixture, so every test starts with new folders and a count of
    // zero. Without the hook a message box would block the run, so a failure to set it ends the
    // test here.
    void SetUp() override {
        ASSERT_TRUE(m_boxes.active());
        // The setup state is global and outlives the fixture, so each test must point it at its
        // own folder. The log is then read from that folder too.
        g_setup.installDir = m_install.path();
        for (const char* name : {"Tavlo6.exe", "Tavlo6Man.chm", "readme.txt", "TavUnInst.exe"})
            testing_support::WriteFileText(m_install / name, "x");
        // CreateShellLink fails when the link's folder is missing, so the group has to exist
        // before a test saves into it.
        CreateDirectoryA(Group().c_str(), nullptr);
    }
    std::string Group() const { return m_links / "Group"; }
    std::string Log() const { return m_install / "TavUnInst.log"; }

    TempFolder m_install;
    TempFolder m_links;
    MessageBoxWatcher m_boxes;
};

TEST_F(ShortcutsTest, SavedLinkReadsBackWithPlainTargetAndIsLoggedInOrder) {
    const std::string exe = m_install / "Tavlo6.exe";
    const struct {
        const char* note;
        std::string target;
        // Null stands for no working folder, which reads back as empty text.
        const char* workingFolder;
    } cases[] = {
        {"plain target, literal environment reference", exe, "%APPDATA%"},
        {"surrounding quotes dropped", '"' + exe + '"', nullptr},
        {"a lone leading quote dropped", '"' + exe, nullptr},
    };
    std::vector<std::string> expectedLog;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        // Each case gets a file of its own, so no case finds a link that an earlier one left.
        std::string link = Group() + "\\link" + std::to_string(++index) + ".lnk";
        EXPECT_TRUE(SUCCEEDED(CreateShellLink(c.target, link, c.workingFolder)));
        expectedLog.push_back("Shell Link: " + link);

        LinkInfo saved = ReadLink(link);
        ASSERT_TRUE(saved.loaded);
        EXPECT_STRCASEEQ(saved.target.c_str(), exe.c_str());
        // The variable's name must come back unexpanded, as it was passed.
        EXPECT_EQ(saved.workingFolder, c.workingFolder != nullptr ? c.workingFolder : "");
    }
    // Compared as a whole after the loop, so a missing, extra or misplaced entry fails as well as
    // a wrong one.
    EXPECT_EQ(ReadLines(Log()), expectedLog);
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(ShortcutsTest, ShortcutSetUsesStringTableNamesInItsOrder) {
    // The desktop here is the folder that holds the group. Both get a "Tavelon 6.lnk", and the
    // different folders keep the two files apart.
    const std::string desktop = m_links.path();
    // The order of these two calls matters: the log must hold the group's four links first and the
    // desktop's link last, as the table below lists them.
    CreateGroupShortcuts(Group());
    CreateMainProgramShortcut(desktop);

    const struct {
        std::string link;
        const char* target;
        const char* workingFolder;
    } expected[] = {
        {Group() + "\\Tavelon 6.lnk", "Tavlo6.exe", "%APPDATA%"},
        {Group() + "\\Tavelon 6 Help.lnk", "Tavlo6Man.chm", ""},
        {Group() + "\\Read about Tavelon 6.lnk", "readme.txt", ""},
        {Group() + "\\Uninstall Tavelon 6.lnk", "TavUnInst.exe", ""},
        {desktop + "\\Tavelon 6.lnk", "Tavlo6.exe", "%APPDATA%"},
    };
    std::vector<std::string> expectedLog;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.link);
        LinkInfo saved = ReadLink(e.link);
        ASSERT_TRUE(saved.loaded);
        EXPECT_STRCASEEQ(saved.target.c_str(), (m_install / e.target).c_str());
        EXPECT_EQ(saved.workingFolder, e.workingFolder);
        expectedLog.push_back("Shell Link: " + e.link);
    }
    EXPECT_EQ(ReadLines(Log()), expectedLog);
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(ShortcutsTest, ExistingLinkIsReplacedAndLoggedAgain) {
    const std::string link = Group() + "\\Tavelon 6.lnk";
    // The first save names another target and no working folder, so the checks below can pass only
    // if the second save replaced both.
    ASSERT_TRUE(SUCCEEDED(CreateShellLink(m_install / "readme.txt", link, nullptr)));
    ASSERT_TRUE(SUCCEEDED(CreateShellLink(m_install / "Tavlo6.exe", link, "%APPDATA%")));

    LinkInfo saved = ReadLink(link);
    ASSERT_TRUE(saved.loaded);
    EXPECT_STRCASEEQ(saved.target.c_str(), (m_install / "Tavlo6.exe").c_str());
    EXPECT_EQ(saved.workingFolder, "%APPDATA%");
    // One file, two entries: a replacement adds its own line and leaves the earlier one in the
    // log.
    EXPECT_EQ(ReadLines(Log()), std::vector<std::string>(2, "Shell Link: " + link));
}

// A link that already says what would be saved is left as it is (its file
// untouched); one that differs in any of its settings, or isn't a link, is
// saved again. Either way it is logged.
TEST_F(ShortcutsTest, LinkAlreadyAsItWouldBeSavedIsKeptAndAnyOtherSavedAgain) {
    const std::string exe = m_install / "Tavlo6.exe";
    LinkSettings same;
    same.target = exe;
    // Copies the matching settings and applies one edit, so that each case differs from what would
    // be saved in a single setting and shows that this setting is compared.
    auto changed = [&](auto edit) {
        LinkSettings s = same;
        edit(s);
        return s;
    };
    // No case for the window state: under Wine a link saved maximised loads
    // as normal, so its file can't show the difference.
    const struct {
        const char* note;
        LinkSettings before;  // target empty: a file that is no link
        bool kept;
    } cases[] = {
        {"the same settings", same, true},
        {"another target", changed([&](LinkSettings& s) { s.target = m_install / "readme.txt"; }), false},
        {"another working folder", changed([](LinkSettings& s) { s.workingFolder = "C:\\"; }), false},
        {"no working folder", changed([](LinkSettings& s) { s.workingFolder.clear(); }), false},
        {"arguments", changed([](LinkSettings& s) { s.arguments = "-x"; }), false},
        {"a description", changed([](LinkSettings& s) { s.description = "note"; }), false},
        {"an icon", changed([](LinkSettings& s) { s.icon = s.target; }), false},
        {"a key", changed([](LinkSettings& s) { s.key = MAKEWORD('T', HOTKEYF_CONTROL | HOTKEYF_ALT); }), false},
        {"no link", LinkSettings{}, false},
    };
    std::vector<std::string> expectedLog;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        const std::string link = Group() + "\\link" + std::to_string(++index) + ".lnk";
        if (c.before.target.empty()) {
            testing_support::WriteFileText(link, "no link");
        } else {
            ASSERT_TRUE(SaveLink(link, c.before));
        }
        // The time is read after AgeFile and before the call under test. A link saved again must
        // then show another time, even though the test wrote the file just before.
        ASSERT_TRUE(AgeFile(link));
        const ULONGLONG aged = WriteTime(link);
        const std::string bytes = testing_support::ReadFileText(link);

        // These arguments must agree with `same` and the defaults of LinkSettings, or the first
        // case would no longer be a link to keep.
        EXPECT_TRUE(SUCCEEDED(CreateShellLink(exe, link, "%APPDATA%")));
        expectedLog.push_back("Shell Link: " + link);

        // Checks both directions: a kept link must hold its time, and a differing one must lose
        // it.
        EXPECT_EQ(WriteTime(link) == aged, c.kept);
        if (c.kept) {
            EXPECT_EQ(testing_support::ReadFileText(link), bytes);
        }
        // Kept or saved again, each link must end with the same settings. The edited ones show
        // that old arguments, descriptions and icons don't survive: the icon saved with index 1
        // has to read back as ",0".
        LinkInfo saved = ReadLink(link);
        ASSERT_TRUE(saved.loaded);
        EXPECT_STRCASEEQ(saved.target.c_str(), exe.c_str());
        EXPECT_EQ(saved.workingFolder, "%APPDATA%");
        EXPECT_EQ(saved.arguments, "");
        EXPECT_EQ(saved.description, "");
        EXPECT_EQ(saved.icon, ",0");
        EXPECT_EQ(saved.showCommand, SW_SHOWNORMAL);
    }
    EXPECT_EQ(ReadLines(Log()), expectedLog);
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(ShortcutsTest, UnsavedOrOverLongLinksLeaveNoFileEntryOrMessage) {
    const std::string exe = m_install / "Tavlo6.exe";
    // A link name that brings the whole link path to exactly n characters.
    auto linkOfLength = [&](size_t n) {
        std::string head = Group() + "\\";
        return head + std::string(n - head.size() - 4, 'n') + ".lnk";
    };
    // 259 characters and the closing null fill a MAX_PATH buffer of 260 exactly, so this is the
    // longest link path that fits.
    const std::string fitting = linkOfLength(259);
    ASSERT_TRUE(SUCCEEDED(CreateShellLink(exe, fitting, nullptr)));
    // The later checks expect this one entry and this one file to be all there is, so the test
    // stops if they don't start that way.
    ASSERT_EQ(ReadLines(Log()), std::vector<std::string>{"Shell Link: " + fitting});

    const struct {
        const char* note;
        std::string target;
        std::string link;
    } cases[] = {
        {"folder missing", exe, m_links / "NoSuchFolder\\Tavelon 6.lnk"},
        {"link path of 260 characters", exe, linkOfLength(260)},
        {"target of 512 characters", exe + std::string(512 - exe.size(), ' '), Group() + "\\t.lnk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_TRUE(FAILED(CreateShellLink(c.target, c.link, "%APPDATA%")));
    }
    // A failed save must not create the missing folder on its way.
    EXPECT_FALSE(testing_support::FolderExists(m_links / "NoSuchFolder"));
    // The extra 1 skips the backslash after the group's path, which leaves the bare file name that
    // the listing gives.
    EXPECT_EQ(testing_support::ListFolder(Group()),
              std::vector<std::string>{fitting.substr(Group().size() + 1)});
    EXPECT_EQ(ReadLines(Log()), std::vector<std::string>{"Shell Link: " + fitting});
    EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace
