/*
 * Runs the uninstaller and keeps track of the copy it starts, collecting what both showed and how
 * they ended in one UninstallRun. RunUninstaller records the copies already present before it
 * starts the process; taken later, that list could include the new copy. The run itself is the
 * context of the two callbacks: PollHandOver fills it in during the hand-over, then CopyEnded
 * watches the copy. ExpectCompleteRun checks the finished record.
 */
#include "uninstall_run.h"

#include <gtest/gtest.h>

#include "expected.h"
#include "process_probe.h"
#include "sandbox.h"
#include "platform/wide_text.h"

namespace testing_support {

namespace {

// Looks for the copy while the uninstaller ends; true once both happened,
// or when the uninstaller has ended and no copy appeared.
bool PollHandOver(void* context) {
    UninstallRun& run = *static_cast<UninstallRun*>(context);
    for (const std::string& name : TempCopies(run.tempFolder)) {
        if (run.copy || run.earlierCopies.count(name) != 0) continue;
        for (DWORD id : FindProcessesByExeName(name.substr(name.find_last_of('\\') + 1))) {
            // The open handle keeps the exit code readable after the copy has ended.
            run.copy.reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id));
            if (!run.copy) continue;
            run.copyPath = run.tempFolder + name;
            break;
        }
    }
    // The new process fills in its parameters as it starts: read until set.
    if (run.copy && run.copyCommandLine.empty()) run.copyCommandLine = ProcessCommandLine(run.copy.get());
    // The code is fetched once the process has ended; until then STILL_ACTIVE marks it as running.
    if (run.uninstallerExit == STILL_ACTIVE && WaitForSingleObject(run.uninstaller.get(), 0) == WAIT_OBJECT_0)
        GetExitCodeProcess(run.uninstaller.get(), &run.uninstallerExit);
    if (run.uninstallerExit == STILL_ACTIVE) return false;
    // The uninstaller creates the copy before it ends: none by now, none at all.
    if (!run.copy && TempCopies(run.tempFolder).size() == run.earlierCopies.size()) return true;
    // A new file whose process isn't found yet, or a process whose command line isn't readable
    // yet, needs another look.
    if (!run.copy || run.copyCommandLine.empty()) return false;
    // A wait of 0 ms that times out means the copy is still running.
    run.copyOutlivedUninstaller = WaitForSingleObject(run.copy.get(), 0) == WAIT_TIMEOUT;
    return true;
}

bool CopyEnded(void* context) {
    return WaitForSingleObject(static_cast<UninstallRun*>(context)->copy.get(), 0) == WAIT_OBJECT_0;
}

}  // namespace

std::string TempPath() {
    wchar_t path[MAX_PATH] = {0};
    DWORD n = GetTempPathW(MAX_PATH, path);
    // For a buffer too small, GetTempPathW returns the length needed, so n is checked against the
    // size.
    return n > 0 && n < MAX_PATH ? platform::Narrow(path, n) : "";
}

namespace {

bool IsCopyName(const std::string& name) {
    // "uni" and ".tmp" make seven characters; at least one more must stand between them.
    return name.size() > 7 && _strnicmp(name.c_str(), "uni", 3) == 0 &&
           _stricmp(name.c_str() + name.size() - 4, ".tmp") == 0;
}

}  // namespace

std::set<std::string> TempCopies(const std::string& tempFolder) {
    std::set<std::string> names;
    for (const std::string& name : ListFolder(tempFolder)) {
        if (IsCopyName(name)) names.insert(name);
        // The uninstaller's own folders for its copies.
        if (name.size() == 11 && _strnicmp(name.c_str(), "tav", 3) == 0 && FolderExists(tempFolder + name))
            for (const std::string& inner : ListFolder(tempFolder + name))
                if (IsCopyName(inner)) names.insert(name + "\\" + inner);
    }
    return names;
}

UninstallRun RunUninstaller(const std::string& commandLine, const std::string& workingFolder,
                            std::vector<int> answers) {
    UninstallRun run;
    run.tempFolder = TempPath();
    run.earlierCopies = TempCopies(run.tempFolder);
    run.uninstaller = StartProgram(commandLine, workingFolder);
    run.started = run.uninstaller.valid();
    if (!run.started) return run;
    AnswerDialogsFor(60000, &answers, &run.dialogs, PollHandOver, &run);
    if (run.copy) {
        AnswerDialogsFor(60000, &answers, &run.dialogs, CopyEnded, &run);
        // Should the copy still run after the time allowed, this leaves STILL_ACTIVE in copyExit.
        GetExitCodeProcess(run.copy.get(), &run.copyExit);
    }
    return run;
}

void ExpectCompleteRun(const UninstallRun& run, const std::string& uninstaller, bool silent) {
    EXPECT_EQ(run.uninstallerExit, 0u);
    EXPECT_TRUE(run.copyOutlivedUninstaller);
    ASSERT_EQ(run.copyPath.rfind(TempPath() + "tav", 0), 0u) << "no copy ran in a folder of its own: " << run.copyPath;
    ASSERT_NE(run.copyPath.find("\\uni", TempPath().size()), std::string::npos) << run.copyPath;
    ASSERT_EQ(run.copyPath.find(' '), std::string::npos) << run.copyPath;
    EXPECT_EQ(run.copyCommandLine, run.copyPath + " -delself \"" + uninstaller + "\"" + (silent ? " -s" : ""));
    EXPECT_EQ(run.copyExit, 0u);
    if (silent) {
        EXPECT_TRUE(run.dialogs.empty()) << run.dialogs[0].text;
        return;
    }
    // Fatal, because the lines below index both dialogs.
    ASSERT_EQ(run.dialogs.size(), 2u);
    EXPECT_EQ(run.dialogs[0].caption, expected::kCaption);
    EXPECT_EQ(run.dialogs[0].text, expected::kConfirmUninstall);
    EXPECT_EQ(run.dialogs[0].pressed, IDYES);
    EXPECT_EQ(run.dialogs[1].caption, expected::kCaption);
    EXPECT_EQ(run.dialogs[1].text, expected::kUninstalled);
    EXPECT_EQ(run.dialogs[1].pressed, IDOK);
}

}  // namespace testing_support
