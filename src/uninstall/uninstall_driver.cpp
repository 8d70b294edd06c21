#include "uninstall/uninstall_driver.h"

#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstdlib>
#include <memory>

#include "base/exit_codes.h"
#include "base/product.h"
#include "base/setup_state.h"
#include "base/command_line.h"
#include "platform/argument_quoting.h"
#include "platform/deferred_ops.h"
#include "platform/format_text.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/run_log.h"
#include "platform/wide_text.h"
#include "log/log_replay.h"
#include "uninstall/registry_cleanup.h"
#include "uninstall/removal_handshake.h"
#include "platform/wide_text.h"

namespace {

constexpr const char kCopyPrefix[] = "uni";
constexpr const char kSelfDeleteSwitch[] = "-delself";
constexpr const char kSilentSwitch[] = "-s";
constexpr const char kQuietSwitch[] = "-quiet";
constexpr const char kLogSwitch[] = "-log";
constexpr const char kLanguageSwitch[] = "-lang";

// The copy's own folder in the temporary folder: "tav" and eight hex digits.
constexpr size_t kCopyFolderChars = 11;

// GetTempFileNameW's folder may be at most MAX_PATH - 14 characters long:
// the name it adds (prefix, hex number, ".tmp") and the terminator must
// still fit its 260-byte result. The copy's folder and its separator come
// before that name.
constexpr DWORD kTempNameRoom = 14 + kCopyFolderChars + 1;

// Only SYSTEM and administrators may change the copy's folder, and nothing
// is inherited from the user's temporary folder.
constexpr wchar_t kCopyFolderSecurity[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// The temporary folder, or empty when a temporary name made in a folder of
// its own in it wouldn't fit a path buffer.
std::string TempFolder() {
    wchar_t folder[MAX_PATH] = {0};
    const DWORD n = GetTempPathW(MAX_PATH, folder);
    if (n == 0 || n > MAX_PATH - kTempNameRoom) return std::string();
    return platform::Narrow(folder, n);
}

// A new folder for the copy in the temporary folder, which every program of
// the user may write: the copy runs with administrator rights, so it is
// written where only administrators and SYSTEM may change it, and the
// folder is held open until the copy runs, so that it can't be renamed and
// replaced meanwhile. Empty when none can be made (an existing folder of the
// name is never taken: someone else may have made it).
// The copy of a person's own uninstaller runs with the person's rights
// alone: its folder keeps the temporary folder's own security, which the
// person can write (a folder only administrators may change would refuse
// the copy itself).
std::string MakeCopyFolder(const std::string& temp, platform::KernelHandle* held) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (g_setup.machineScope &&
        !ConvertStringSecurityDescriptorToSecurityDescriptorW(kCopyFolderSecurity, SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return std::string();
    SECURITY_ATTRIBUTES security = {sizeof security, descriptor, FALSE};
    std::string made;
    const DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (DWORD attempt = 0; attempt < 16 && made.empty(); ++attempt) {
        const std::string folder =
            temp + platform::FormatText("tav%08lx", static_cast<unsigned long>(seed + attempt * 7919));
        if (CreateDirectoryW(platform::Wide(folder).c_str(), descriptor != nullptr ? &security : nullptr))
            made = folder;
    }
    LocalFree(descriptor);
    if (made.empty()) return made;
    held->reset(CreateFileW(platform::Wide(made).c_str(), FILE_LIST_DIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return made;
}

// A fresh, empty "uni*.tmp" file in folder; empty when none can be made.
std::string MakeTempCopyName(const std::string& folder) {
    wchar_t name[MAX_PATH] = {0};
    if (GetTempFileNameW(platform::Wide(folder).c_str(), platform::Wide(kCopyPrefix).c_str(), 0, name) == 0)
        return std::string();
    return platform::Narrow(name);
}

int NotHandedOver(const std::string& why) {
    runlog::Writef("removal NOT handed over: %s (%s)", why.c_str(),
                   runlog::ErrorText(GetLastError()).c_str());
    return exitcode::kFailure;
}

}  // namespace

int StartUninstall(bool waitForRemoval) {
    const std::string temp = TempFolder();
    if (temp.empty()) return NotHandedOver("the temporary folder's path is too long");
    platform::KernelHandle heldFolder;
    const std::string folder = MakeCopyFolder(temp, &heldFolder);
    if (folder.empty()) return NotHandedOver("no folder for the copy can be made in " + temp);
    const std::string copyPath = MakeTempCopyName(folder);
    if (copyPath.empty()) {
        RemoveDirectoryW(platform::Wide(folder).c_str());
        return NotHandedOver("no temporary file can be made in " + folder);
    }
    // ModulePath is empty when the own path doesn't fit a path buffer. A
    // failed or partial copy can't be started; its temporary file stays.
    const std::string ownPath = ModulePath();
    if (ownPath.empty() ||
        !CopyFileW(platform::Wide(ownPath).c_str(), platform::Wide(copyPath).c_str(), FALSE))
        return NotHandedOver("the uninstaller can't be copied to " + copyPath);
    // The copy registers its own deletion too, but only once it runs: one
    // ended before its first instruction would otherwise stay for good. Its
    // folder goes after it, once empty.
    DeleteAtRestart(copyPath);
    DeleteAtRestart(folder);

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
    if (g_setup.quiet) commandLine += std::string(" ") + kQuietSwitch;
    // The copy reads the installation's language itself, as it starts and
    // before it removes it; a language the person named goes on with it.
    const std::string language = LanguageArgument(AllProcessArgs());
    if (!language.empty()) commandLine += std::string(" ") + kLanguageSwitch + ' ' + platform::QuoteArgument(language);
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

    RemoveProductKeys(g_setup.machineScope);
    // One notification for all types: the shell rereads every association.
    if (RestoreImageAssociations()) SHChangeNotify(SHCNE_ASSOCCHANGED, 0, nullptr, nullptr);

    RemoveLoggedLinks(oldLog);
    RemoveLoggedLinks(log);
    // A quiet removal leaves nothing to a person: what the running product
    // holds goes at the next restart.
    const bool atRestart = g_setup.quiet;
    RemoveLoggedFiles(oldLog, installFolder, nullptr, atRestart);
    RemoveLoggedFiles(log, installFolder, nullptr, atRestart);
    // The older log stays unless one of the logs named it.
    DeleteMatching(product::kLogName, installFolder);
    // Copies an install stopped part-way left in its own folder.
    RemoveStagingFolder(installFolder);

    // A process's current folder can't be removed: leave it for the root of
    // the drive first. The folder goes only when nothing is left in it.
    SetCurrentDirectoryW(L"\\");
    if (!RemoveDirectoryW(platform::Wide(installFolder).c_str()) && g_setup.removalLeftForRestart &&
        DeleteAtRestart(installFolder))
        runlog::Writef("the install folder %s is removed at the next start of Windows", installFolder.c_str());

    RemoveStandardShortcuts(g_setup.machineScope);
}
