// The real program's start-up: the choice of role, the uninstall
// confirmation and the self-deleting copy.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "expected.h"
#include "browser.h"
#include "process_runner.h"
#include "sandbox.h"
#include "wizard_states.h"

using namespace testing_support;

namespace {


// Copies the sample release's program into dir under name.
std::string PlaceProgram(const std::string& dir, const std::string& name) {
    const std::string path = dir + "\\" + name;
    EXPECT_TRUE(CopyFileA((ReleaseDir() + "\\setup.exe").c_str(), path.c_str(), FALSE)) << path;
    return path;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

bool ShowedText(const RunResult& r, const std::string& text) {
    for (const SeenDialog& d : r.dialogs)
        if (d.text == text) return true;
    return false;
}

struct DialogSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindDialogOfProcess(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<DialogSearch*>(lParam);
    char cls[32] = {0};
    GetClassNameA(hwnd, cls, sizeof cls);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->pid || strcmp(cls, "#32770") != 0 || !IsWindowVisible(hwnd)) return TRUE;
    search->found = hwnd;
    return FALSE;
}

// The first visible dialog of process, or null after timeoutMs.
HWND WaitForDialogOf(HANDLE process, DWORD timeoutMs) {
    DialogSearch search = {GetProcessId(process), nullptr};
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        EnumWindows(FindDialogOfProcess, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) return search.found;
        Sleep(50);
    }
    return nullptr;
}

TEST(Startup, UninstallerAsksAndNoChangesNothing) {
    TempFolder dir;
    const std::string uninstaller = PlaceProgram(dir.path(), "TavUnInst.exe");
    WriteFileText(dir / "TavUnInst.log", "File Copy: Tavlo6.exe\r\n");
    char temp[MAX_PATH] = {0};
    GetTempPathA(MAX_PATH, temp);
    const std::vector<std::string> tempBefore = ListFolder(temp);

    RunOptions options;
    options.answers = {IDNO};
    options.settleMs = 1500;  // a copy started by mistake would show itself here
    RunResult r = RunProgram(Quoted(uninstaller), options);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1602u);
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_EQ(r.dialogs[0].caption, expected::kCaption);
    EXPECT_EQ(r.dialogs[0].text, expected::kConfirmUninstall);
    EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{"TavUnInst.exe", "TavUnInst.log"}));
    EXPECT_EQ(ListFolder(temp), tempBefore);
}

TEST(Startup, UninstallConfirmationIsYesNoWithNoAsDefault) {
    TempFolder dir;
    const std::string uninstaller = PlaceProgram(dir.path(), "TavUnInst.exe");
    platform::KernelHandle owner = StartProgram(Quoted(uninstaller));
    ASSERT_TRUE(owner);
    const HANDLE process = owner.get();
    HWND box = WaitForDialogOf(process, 20000);
    ASSERT_NE(box, nullptr);
    char caption[64] = {0};
    GetWindowTextA(box, caption, sizeof caption);
    EXPECT_STREQ(caption, expected::kCaption);
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr) << "a system box without owner";
    EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
    EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
    EXPECT_EQ(GetDlgItem(box, IDOK), nullptr);
    const auto buttonKind = [box](int id) {
        return GetWindowLongA(GetDlgItem(box, id), GWL_STYLE) & BS_TYPEMASK;
    };
    EXPECT_EQ(buttonKind(IDNO), BS_DEFPUSHBUTTON);
    EXPECT_EQ(buttonKind(IDYES), BS_PUSHBUTTON);

    const int size = GetSystemMetrics(SM_CXICON);
    ASSERT_TRUE(IconPixels(0, 0, size, LoadIconA(nullptr, IDI_EXCLAMATION)) !=
                IconPixels(0, 0, size, LoadIconA(nullptr, IDI_ASTERISK)))
        << "the comparison tells icons apart";
    // The tests may share one display, and message boxes open in its middle:
    // look at this one in a corner, on top.
    SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(BoxShowsIcon(box, IDI_EXCLAMATION)) << "the exclamation icon is shown";

    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDNO)));
    EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(FileExists(uninstaller));
}

TEST(Startup, RoleDecidesWhetherTheUninstallIsConfirmed) {
    struct Case {
        const char* folder;  // below the test's folder; "" for the folder itself
        const char* name;
        const char* args;
        bool asks;
    } const cases[] = {
        {"", "TavUnInst.exe", "", true},
        {"", "setup.exe", "", false},
        {"", "SeTuP.ExE", "", false},
        {"", "mysetup.exe.bin", "", false},           // "setup.exe" anywhere in the path
        {"old.setup.exe.d", "TavUnInst.exe", "", false},  // also in a folder's name
        {"", "TavUnInst.exe", "-INSTALL", false},
        {"", "TavUnInst.exe", "x -install", true},   // -install counts only first
        {"", "TavUnInst.exe", "-s", false},
        {"", "TavUnInst.exe", "-S", false},
        {"", "TavUnInst.exe", "x -s", false},        // silent from any position
        {"", "TavUnInst.exe", "/s", true},           // "/s" does not make a run silent
        {"", "TavUnInst.exe", "-delself", true},     // without a path: not the copy
    };
    // The installer rows stop at the damaged-setup message (no manifest
    // here), which opens the maker's site: keep that inside the prefix.
    InstallBrowserStandIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "\\" + c.name + " " + c.args);
        TempFolder dir;
        std::string folder = dir.path();
        if (*c.folder != '\0') {
            folder += std::string("\\") + c.folder;
            ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        }
        const std::string program = PlaceProgram(folder, c.name);
        RunOptions options;
        options.answers = {IDNO};
        RunResult r = RunProgram(Quoted(program) + " " + c.args, options);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(ShowedText(r, expected::kConfirmUninstall), c.asks);
        if (c.asks) {
            ASSERT_FALSE(r.dialogs.empty());
            EXPECT_EQ(r.dialogs[0].text, expected::kConfirmUninstall) << "asked before anything else";
        }
    }
}

class SelfDeletingCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateDirectoryA(m_install.c_str(), nullptr);
        CreateDirectoryA(m_temp.c_str(), nullptr);
        // The programs started here inherit this temporary folder
        // (GetTempPathA reads TMP first), where the uninstaller would have
        // made its copy.
        SetEnvironmentVariableA("TMP", m_temp.c_str());
        SetEnvironmentVariableA("TEMP", m_temp.c_str());
        m_uninstaller = PlaceProgram(m_install, "TavUnInst.exe");
        m_copy = PlaceProgram(m_temp, "uni3F.tmp");
    }

    TempFolder m_dir;
    const std::string m_install = m_dir / "Tavelon 6";
    const std::string m_temp = m_dir / "Temp";
    std::string m_uninstaller;
    std::string m_copy;
};

TEST_F(SelfDeletingCopyTest, DeletesTheUninstallerAndItselfAtRestart) {
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "with message");
        if (silent) SetUp();
        RunOptions options;
        options.answers = {IDOK};
        RunResult r = RunProgram(Quoted(m_copy) + " -delself " + Quoted(m_uninstaller) +
                                     (silent ? " -s" : ""),
                                 options);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0u);
        if (silent) {
            EXPECT_TRUE(r.dialogs.empty());
        } else {
            ASSERT_EQ(r.dialogs.size(), 1u);
            EXPECT_EQ(r.dialogs[0].caption, expected::kCaption);
            EXPECT_EQ(r.dialogs[0].text, expected::kUninstalled);
        }
        EXPECT_FALSE(FileExists(m_uninstaller));
        EXPECT_TRUE(FileExists(m_copy)) << "a running program can't delete itself";
        SimulateRestart();
        EXPECT_FALSE(FileExists(m_copy));
    }
}

TEST_F(SelfDeletingCopyTest, UpperCaseSwitchIsNotTheCopy) {
    RunOptions options;
    options.answers = {IDNO};
    RunResult r = RunProgram(Quoted(m_copy) + " -DELSELF " + Quoted(m_uninstaller), options);
    ASSERT_TRUE(r.finished);
    // Decided by its file name: the uninstaller, which asks first.
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_EQ(r.dialogs[0].text, expected::kConfirmUninstall);
    EXPECT_TRUE(FileExists(m_uninstaller));
    SimulateRestart();
    EXPECT_TRUE(FileExists(m_copy)) << "no deletion was scheduled";
}

// The copy's mode deletes its own file at the next restart and the file it
// is pointed at now: only a uni*.tmp file in the temporary folder takes it.
// Any other file does nothing at all and ends with 1639.
TEST_F(SelfDeletingCopyTest, ModeIsTakenOnlyInTheTemporaryFolder) {
    CreateDirectoryA((m_dir / "Other").c_str(), nullptr);
    std::string upperTemp = m_temp;
    for (char& ch : upperTemp) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    const struct {
        const char* note;
        std::string folder;
        const char* name;
        bool copy;
    } cases[] = {
        {"a copy's name outside the temporary folder", m_dir / "Other", "uni3F.tmp", false},
        {"another name in the temporary folder", m_temp, "setup.exe", false},
        {"another name in the temporary folder", m_temp, "uni.tmp", false},
        {"a setup program elsewhere", m_dir.path(), "setup.exe", false},
        {"a folder below the temporary folder", m_temp + "\\sub", "uni3F.tmp", false},
        {"the temporary folder in other letter case", upperTemp, "UNI40.TMP", true},
        {"the temporary folder through a detour", m_temp + "\\sub\\..", "uni41.tmp", true},
    };
    CreateDirectoryA((m_temp + "\\sub").c_str(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.note) + ": " + c.name);
        // A copy that ran removed the uninstaller and its folder.
        CreateDirectoryA(m_install.c_str(), nullptr);
        if (!FileExists(m_uninstaller)) m_uninstaller = PlaceProgram(m_install, "TavUnInst.exe");
        const std::string program = PlaceProgram(c.folder, c.name);
        RunResult r = RunProgram(Quoted(program) + " -delself " + Quoted(m_uninstaller) + " -s");
        ASSERT_TRUE(r.finished);
        EXPECT_TRUE(r.dialogs.empty()) << r.dialogs[0].text;
        EXPECT_EQ(r.exitCode, c.copy ? 0u : 1639u);
        EXPECT_EQ(FileExists(m_uninstaller), !c.copy);
        if (c.copy) {
            ASSERT_EQ(PendingFileOperations().size(), 2u);
            SimulateRestart();
        } else {
            EXPECT_TRUE(PendingFileOperations().empty()) << PendingFileOperations()[0];
        }
        EXPECT_EQ(FileExists(program), !c.copy);
    }
}

}  // namespace
