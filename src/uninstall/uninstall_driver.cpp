#include "uninstall/uninstall_driver.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <memory>

#include "base/exit_codes.h"
#include "base/product.h"
#include "base/setup_state.h"
#include "platform/argument_quoting.h"
#include "platform/deferred_ops.h"
#include "platform/format_text.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/run_log.h"
#include "log/log_replay.h"
#include "uninstall/registry_cleanup.h"
#include "uninstall/removal_handshake.h"

namespace {

constexpr const char kCopyPrefix[] = "uni";
constexpr const char kSelfDeleteSwitch[] = "-delself";
constexpr const char kSilentSwitch[] = "-s";
constexpr const char kLogSwitch[] = "-log";

// GetTempFileNameA's folder may be at most MAX_PATH - 14 characters long:
// the name it adds (prefix, hex number, ".tmp") and the terminator must
// still fit its 260-byte result.
constexpr DWORD kTempNameRoom = 14;

// The temporary folder, or empty when a temporary name made in it wouldn't
// fit a path buffer.
std::string TempFolder() {
    char folder[MAX_PATH] = {0};
    DWORD n = GetTempPathA(sizeof folder, folder);
    if (n == 0 || n > MAX_PATH - kTempNameRoom) return std::string();
    return std::string(folder, n);
}

// A fresh, empty "uni*.tmp" file in folder; empty when none can be made.
std::string MakeTempCopyName(const std::string& folder) {
    char name[MAX_PATH] = {0};
    if (GetTempFileNameA(folder.c_str(), kCopyPrefix, 0, name) == 0) return std::string();
    return name;
}

int NotHandedOver(const std::string& why) {
    runlog::Writef("removal NOT handed over: %s (%s)", why.c_str(),
                   runlog::ErrorText(GetLastError()).c_str());
    return exitcode::kFailure;
}

}  // namespace

int StartUninstall(bool waitForRemoval) {
    const std::string folder = TempFolder();
    if (folder.empty()) return NotHandedOver("the temporary folder's path is too long");
    const std::string copyPath = MakeTempCopyName(folder);
    if (copyPath.empty()) return NotHandedOver("no temporary file can be made in " + folder);
    // ModulePath is empty when the own path doesn't fit a path buffer. A
    // failed or partial copy can't be started; its temporary file stays.
    const std::string ownPath = ModulePath();
    if (ownPath.empty() || !CopyFileA(ownPath.c_str(), copyPath.c_str(), FALSE))
        return NotHandedOver("the uninstaller can't be copied to " + copyPath);
    // The copy registers its own deletion too, but only once it runs: one
    // ended before its first instruction would otherwise stay for good.
    DeleteAtRestart(copyPath);

    // Each argument quoted as the C runtime reads it back (a log path that
    // ends with a backslash would otherwise swallow what follows), and the
    // program's own switches before the ones a person gave.
    std::string commandLine = platform::QuoteArgument(copyPath) + ' ' + kSelfDeleteSwitch + ' ' +
                              platform::QuoteArgument(ownPath);
    // Made before the copy starts, so that its report can't come too early;
    // the copy inherits the two events, which have no names to be taken.
    std::unique_ptr<CRemovalWait> wait;
    if (waitForRemoval) {
        wait.reset(new CRemovalWait());
        if (!wait->valid()) return NotHandedOver("the events to wait on can't be made");
        commandLine += ' ' + wait->Switch();
    }
    if (g_setup.silent) commandLine += std::string(" ") + kSilentSwitch;
    // The copy appends to the same log, named in full.
    if (runlog::Active())
        commandLine += std::string(" ") + kLogSwitch + ' ' + platform::QuoteArgument(runlog::Path());
    runlog::Writef("starting the temporary copy: %s", commandLine.c_str());
    platform::KernelHandle copy =
        platform::StartProcess(copyPath.c_str(), commandLine, nullptr, wait != nullptr);
    if (!copy) return NotHandedOver("the temporary copy can't be started");
    if (wait) {
        runlog::Write("waiting for the temporary copy to finish the removal");
        return wait->Wait(copy.get());
    }
    runlog::Writef("exit code %d: handed over to the temporary copy", exitcode::kSuccess);

    // The copy takes this process's place, as an exec call would: nothing of
    // the uninstaller may run after it has started. exit() would run the
    // atexit table and destroy the process-wide objects, and ExitProcess
    // leaves it to the C runtime DLL's detach whether that table runs.
    // _exit ends the process at once without either.
    _exit(exitcode::kSuccess);
}

void RunUninstall(const std::string& installFolder) {
    // installFolder ends with a backslash: names are appended directly.
    const std::string oldLog = installFolder + product::kOldLogName;
    const std::string log = installFolder + product::kLogName;

    RemoveProductKeys();
    // One notification for all types: the shell rereads every association.
    if (RestoreImageAssociations()) SHChangeNotify(SHCNE_ASSOCCHANGED, 0, nullptr, nullptr);

    RemoveLoggedLinks(oldLog);
    RemoveLoggedLinks(log);
    RemoveLoggedFiles(oldLog, installFolder, nullptr);
    RemoveLoggedFiles(log, installFolder, nullptr);
    // The older log stays unless one of the logs named it.
    DeleteMatching(product::kLogName, installFolder);

    // A process's current folder can't be removed: leave it for the root of
    // the drive first. The folder goes only when nothing is left in it.
    SetCurrentDirectoryA("\\");
    RemoveDirectoryA(installFolder.c_str());

    RemoveStandardShortcuts();
}
