// Following one run of the real uninstaller through its two processes: the
// uninstaller, which hands over and ends, and the temporary uni*.tmp copy
// it starts, which removes the installation.
#pragma once
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "process_runner.h"

namespace testing_support {

struct UninstallRun {
    bool started = false;         // the uninstaller's process was created
    DWORD uninstallerExit = STILL_ACTIVE;
    bool copyOutlivedUninstaller = false;
    std::string copyPath;         // the uni*.tmp file, empty when none ran
    std::string copyCommandLine;  // as the copy's process holds it
    DWORD copyExit = STILL_ACTIVE;
    std::vector<SeenDialog> dialogs;  // of both processes, in order

    platform::KernelHandle uninstaller;
    platform::KernelHandle copy;
    std::string tempFolder;
    std::set<std::string> earlierCopies;
};

// The temporary folder, with its trailing backslash.
std::string TempPath();

// The uni*.tmp files in tempFolder and in the uninstaller's "tav*" folders
// in it, named below tempFolder ("tav0123abcd\\uni5.tmp").
std::set<std::string> TempCopies(const std::string& tempFolder);

// Starts commandLine (the uninstaller and its arguments) in workingFolder,
// answers the dialogs of both processes with answers (see RunOptions), and
// follows the copy until it ends. When the uninstaller ends without having
// started a copy (a No to its question), the run ends with it.
UninstallRun RunUninstaller(const std::string& commandLine, const std::string& workingFolder,
                            std::vector<int> answers);

// A complete run from the default temporary folder, whose path has no
// space: the uninstaller ended with 0 and left its uni*.tmp copy, in a
// folder of its own in the temporary folder, running;
// the copy got the uninstaller's quoted path (and "-s" when silent) and
// ended with 0. Silent, no dialog was shown; otherwise the confirmation was
// answered Yes and the completion message OK.
void ExpectCompleteRun(const UninstallRun& run, const std::string& uninstaller, bool silent);

}  // namespace testing_support
