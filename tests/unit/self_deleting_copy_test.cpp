// The self-deleting copy's work, run in the test process with the system's
// delayed operations and its wait replaced, so that their order shows: its
// own deletion is registered before it waits, and a path without a full
// folder removes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/product.h"
#include "app/setup_app.h"
#include "base/setup_state.h"
#include "platform/system_calls.h"
#include "process_runner.h"
#include "sandbox.h"
#include "platform/wide_text.h"

using namespace testing_support;

namespace {

// What the copy asked for, in order: "delete <path>" for each delayed
// deletion, "wait <ms>" for each wait.
std::vector<std::string> g_steps;

BOOL WINAPI RecordMoveFileEx(LPCWSTR source, LPCWSTR target, DWORD) {
    g_steps.push_back((target == nullptr ? "delete " : "rename ") + platform::Narrow(source));
    return TRUE;
}

VOID WINAPI RecordSleep(DWORD ms) { g_steps.push_back("wait " + std::to_string(ms)); }

// A handle on the install folder that lets it go at the second pause, as
// an ending process lets go of what it held.
HANDLE g_folderHold = nullptr;

VOID WINAPI LetTheFolderGoAtTheSecondPause(DWORD ms) {
    RecordSleep(ms);
    if (std::count(g_steps.begin(), g_steps.end(), "wait " + std::to_string(ms)) == 2 && g_folderHold != nullptr) {
        CloseHandle(g_folderHold);
        g_folderHold = nullptr;
    }
}

class SelfDeletingCopyWork : public ::testing::Test {
protected:
    void SetUp() override {
        g_steps.clear();
        platform::Calls().moveFileEx = RecordMoveFileEx;
        platform::Calls().sleep = RecordSleep;
        // A folder laid out as an installation: the uninstaller, its log
        // and a file the log names.
        WriteFileText(m_install / "TavUnInst.exe", "uninstaller");
        WriteFileText(m_install / "TavUnInst.log", "File Copy: readme.txt\r\nFile Copy: TavUnInst.exe\r\n");
        WriteFileText(m_install / "readme.txt", "read me");
        RegSet(HKEY_LOCAL_MACHINE, product::kProductKey, "Path", m_install.path());
        GetCurrentDirectoryA(MAX_PATH, m_before);
    }
    void TearDown() override {
        platform::Calls().moveFileEx = MoveFileExW;
        platform::Calls().sleep = Sleep;
        SetCurrentDirectoryA(m_before);
    }

    RegistrySandbox m_registry;
    TempFolder m_install;
    char m_before[MAX_PATH] = {0};
};

TEST_F(SelfDeletingCopyWork, OwnDeletionIsRegisteredBeforeTheWait) {
    RemoveInstallationOf(m_install / "TavUnInst.exe");

    // A copy ended during its wait is still deleted at the next restart.
    ASSERT_GE(g_steps.size(), 2u);
    EXPECT_EQ(g_steps[0], "delete " + ModulePath());
    EXPECT_EQ(g_steps[1], "wait 1000");
    // Then the removal itself.
    EXPECT_FALSE(FolderExists(m_install.path()));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, product::kProductKey));
}

TEST_F(SelfDeletingCopyWork, PathWithoutAFullFolderRemovesNothing) {
    // Run from the installation's own folder, as a mistyped "-delself x" in
    // a release folder would: read as relative, its files would all go.
    ASSERT_TRUE(SetCurrentDirectoryA(m_install.path().c_str()));
    const std::string rootRelative = m_install.path().substr(2) + "\\TavUnInst.exe";  // "\tavtest\..."
    for (const std::string& path : {std::string("x"), std::string("-s"), std::string("TavUnInst.exe"),
                                    std::string("C:TavUnInst.exe"), rootRelative, std::string()}) {
        SCOPED_TRACE(path);
        g_steps.clear();
        RemoveInstallationOf(path);

        EXPECT_EQ(g_steps, (std::vector<std::string>{"delete " + ModulePath(), "wait 1000"}));
        EXPECT_EQ(ListFolder(m_install.path()),
                  (std::vector<std::string>{"TavUnInst.exe", "TavUnInst.log", "readme.txt"}));
        EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, product::kProductKey));
    }
}

// Under Wine the ended waiting uninstaller holds the emptied folder for a
// moment after it is signalled (a sharing violation): the folder is tried
// again after each pause until it goes.
TEST_F(SelfDeletingCopyWork, EmptiedFolderHeldForAMomentIsRemovedOnceLetGo) {
    platform::KernelHandle waiter = StartProgram("cmd.exe /c exit");
    ASSERT_TRUE(waiter);
    ASSERT_EQ(WaitForSingleObject(waiter.get(), 60000), WAIT_OBJECT_0);
    g_folderHold = CreateFileA(m_install.path().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(g_folderHold, INVALID_HANDLE_VALUE);
    platform::Calls().sleep = LetTheFolderGoAtTheSecondPause;

    EXPECT_EQ(RemoveInstallationOf(m_install / "TavUnInst.exe", GetProcessId(waiter.get()), RemovalReport()), 0);

    EXPECT_EQ(std::count(g_steps.begin(), g_steps.end(), "wait 100"), 2);
    EXPECT_FALSE(FolderExists(m_install.path()));
    if (g_folderHold != nullptr) CloseHandle(g_folderHold);
    g_folderHold = nullptr;
}

TEST_F(SelfDeletingCopyWork, WithNothingRegisteredOnlyACopyOfThisProgramIsTheUninstaller) {
    DeleteRegTree(HKEY_LOCAL_MACHINE, product::kProductKey);
    const struct {
        const char* note;
        bool copyOfThisProgram;
        int outcome;
    } cases[] = {
        // "-delself" pointed at someone's document beside an install log.
        {"any other file", false, 1603},
        {"a byte copy of this program", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        TempFolder folder;
        const std::string named = folder / "TavUnInst.exe";
        if (c.copyOfThisProgram)
            ASSERT_TRUE(CopyFileA(ModulePath().c_str(), named.c_str(), FALSE));
        else
            WriteFileText(named, "someone's document");
        WriteFileText(folder / "TavUnInst.log", "File Copy: readme.txt\r\n");
        WriteFileText(folder / "readme.txt", "read me");

        EXPECT_EQ(RemoveInstallationOf(named), c.outcome);

        EXPECT_EQ(FileExists(named), !c.copyOfThisProgram);
        EXPECT_EQ(FileExists(folder / "readme.txt"), !c.copyOfThisProgram);
    }
}

}  // namespace
