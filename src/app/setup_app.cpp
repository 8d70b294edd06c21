#include "app/setup_app.h"

#include <cstdlib>

#include "app/removal_guard.h"
#include "app/run_language.h"
#include "base/command_line.h"
#include "base/elevated_run.h"
#include "base/exit_codes.h"
#include "base/setup_state.h"
#include "framework/message_box.h"
#include "framework/string_table.h"
#include "install/install_driver.h"
#include "instances/close_instances.h"
#include "instances/instance_manager.h"
#include "platform/format_text.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/system_calls.h"
#include "platform/deferred_ops.h"
#include "platform/file_version.h"
#include "platform/handles.h"
#include "platform/run_log.h"
#include "platform/wide_text.h"
#include "base/product.h"
#include "install/install_location.h"
#include "uninstall/removal_handshake.h"
#include "uninstall/temporary_copy.h"
#include "uninstall/uninstall_driver.h"
#include "resources/resource.h"
#include "platform/registry_access.h"
#include "platform/wide_text.h"

namespace {

// The temporary copy's whole life: it removes the installation whose
// uninstaller started it, and leaves its own file to the next restart. It
// ends with 0, or with the removal's outcome for an uninstaller that waits.
[[noreturn]] void RunSelfDeletingCopy(const std::string& uninstallerPath, unsigned long waiterPid,
                                      const RemovalReport& report) {
    bool refused = false;
    const int outcome = RemoveInstallationOf(uninstallerPath, waiterPid, report, &refused);
    if (!g_setup.silent)
        AppMessageBox(LoadResString(refused                          ? IDS_NOT_THE_INSTALLATION
                                    : outcome == exitcode::kSuccess ? IDS_UNINSTALLED
                                                                    : IDS_NOT_UNINSTALLED),
                      MB_OK);
    const int code = waiterPid != 0 || refused ? outcome : exitcode::kSuccess;
    LogExitCode(code);
    exit(code);
}

// Whether the removal left the product's uninstall entry behind.
bool StillRegistered() {
    HKEY key = nullptr;
    if (OpenRegKey(ProductRoot(g_setup.machineScope), product::kUninstallKey, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// How long the copy waits for a waiting uninstaller to end after its report.
constexpr DWORD kUninstallerEndWait = 60000;

// How often, and how far apart, the copy tries to remove the emptied install
// folder after deleting the waiting uninstaller's file.
constexpr int kFolderTries = 30;
constexpr DWORD kFolderTryPause = 100;

}  // namespace

int RemoveInstallationOf(const std::string& uninstallerPath, unsigned long waiterPid,
                         const RemovalReport& report, bool* refused) {
    TakeScopeOf(uninstallerPath);
    // Registered before the wait: a copy ended in its first second (killed,
    // or closed by a second uninstaller that counts it as a running
    // instance) must still go at the next restart.
    DeleteAtRestart(ModulePath());
    // A waiting uninstaller is held from the start: its process id can't be
    // taken by another process while this handle is open. When it is gone
    // already, the copy goes on as for one that doesn't wait.
    platform::KernelHandle waiter(waiterPid != 0 ? OpenProcess(SYNCHRONIZE, FALSE, waiterPid) : nullptr);
    if (!waiter) platform::Calls().sleep(1000);  // lets the uninstaller end and release its file
    const std::string folder = InstallFolderOf(uninstallerPath);
    // A path without a full folder part ("x", or "-s" from a mistyped
    // command line) would make the current folder the install folder.
    if (!platform::IsFullPath(folder)) {
        runlog::Writef("nothing removed: \"%s\" has no full folder part", uninstallerPath.c_str());
        if (waiter) ReportRemoval(report, exitcode::kFailure);
        return exitcode::kFailure;
    }
    // Checked again here, not only by the uninstaller: a copy may be
    // pointed at any uninstaller.
    if (!IsRemovableInstallation(uninstallerPath, ModulePath())) {
        runlog::Writef("nothing removed: %s is not the product's installation", folder.c_str());
        if (refused != nullptr) *refused = true;
        if (waiter) ReportRemoval(report, exitcode::kFailure);
        return exitcode::kFailure;
    }
    // With no installation registered, "-delself" could name any file: only
    // a byte copy of this program is taken for the uninstaller then.
    const bool anyFile = PreviousInstallDir().empty();
    if (anyFile && !SameFileContent(uninstallerPath, ModulePath())) {
        runlog::Writef("%s NOT deleted: it is no copy of this program", uninstallerPath.c_str());
        if (waiter) ReportRemoval(report, exitcode::kFailure);
        return exitcode::kFailure;
    }
    if (!waiter) DeleteUninstaller(uninstallerPath);  // a locked uninstaller just stays
    else g_setup.uninstallerInUse = uninstallerPath;
    RunUninstall(folder);
    const int outcome = StillRegistered()                ? exitcode::kFailure
                        : g_setup.removalLeftForRestart ? exitcode::kRestartRequired
                                                        : exitcode::kSuccess;
    if (!waiter) return outcome;

    ReportRemoval(report, outcome);
    // The uninstaller's file can go only once its process has ended; then
    // the install folder, which it alone kept, goes as well when empty.
    WaitForSingleObject(waiter.get(), kUninstallerEndWait);
    waiter.reset();
    if (!DeleteUninstaller(uninstallerPath)) DeleteAtRestart(uninstallerPath);
    // The ended uninstaller's image, and its hold on the folder, may be let
    // go a moment after its process is signalled (Wine: the deleted file
    // stays listed until then, or the emptied folder is refused as in use),
    // so an emptied folder is tried for a little while.
    DWORD error = ERROR_SUCCESS;
    for (int tries = 0; tries < kFolderTries; ++tries) {
        if (RemoveDirectoryW(platform::Wide(folder).c_str())) {
            runlog::Writef("removed folder %s", folder.c_str());
            error = ERROR_SUCCESS;
            break;
        }
        error = GetLastError();
        if (error != ERROR_DIR_NOT_EMPTY && error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) break;
        platform::Calls().sleep(kFolderTryPause);
    }
    if (error != ERROR_SUCCESS)
        runlog::Writef("folder %s NOT removed (%s)", folder.c_str(), runlog::ErrorText(error).c_str());
    // Registered again after the uninstaller's own file: the folder can go
    // at the restart only once the files before it in the list have gone.
    if (g_setup.removalLeftForRestart && platform::FolderExists(folder)) DeleteAtRestart(folder);
    return outcome;
}

bool DeleteUninstaller(const std::string& uninstallerPath) {
    if (DeleteFileW(platform::Wide(uninstallerPath).c_str())) {
        runlog::Writef("deleted the uninstaller %s", uninstallerPath.c_str());
        return true;
    }
    runlog::Writef("the uninstaller %s NOT deleted (%s)", uninstallerPath.c_str(),
                   runlog::ErrorText(GetLastError()).c_str());
    return false;
}

void LogExitCode(int code) {
    runlog::Writef("exit code %d: %s", code, exitcode::Meaning(code));
}

void LogRunStart(const char* role) {
    if (!runlog::Active()) return;
    DWORD ms = 0;
    DWORD ls = 0;
    if (platform::ReadFixedFileVersion(ModulePath(), &ms, &ls))
        runlog::Writef("Tavelon 6 setup program, version %lu.%lu.%lu.%lu", ms >> 16, ms & 0xFFFF,
                       ls >> 16, ls & 0xFFFF);
    runlog::Writef("command line: %s", platform::Narrow(GetCommandLineW()).c_str());
    runlog::Writef("role: %s; %s Windows", role, RunningOnWow64() ? "64-bit" : "32-bit");
}

bool PersonsOwnInstallRun(const ArgList& args) {
    if (g_setup.currentUser) return true;
    return !ScanAllUsers(args) && RegisteredInstallDir(HKEY_LOCAL_MACHINE).empty() &&
           !RegisteredInstallDir(HKEY_CURRENT_USER).empty();
}

std::string InstanceQuestion(int others) {
    if (others == 1) return LoadResString(IDS_ONE_INSTANCE_OPEN);
    return platform::FormatText(LoadResString(IDS_INSTANCES_OPEN).c_str(), others);
}

BOOL CSetupApp::InitInstance() {
    const ArgList args = ProcessArgs();
    const ArgList allArgs = AllProcessArgs();
    runlog::Start(LogFileArgument(allArgs));
    g_setup.quiet = ScanQuiet(args);
    g_setup.silent = ScanSilent(args) || g_setup.quiet;
    g_setup.elevatedFor = ElevatedForProcessId(args);
    if (IsSelfDeleteMode(args)) {
        LogRunStart("self-deleting copy");
        TakeScopeOf(args[2]);  // whose registration names the language
        ChooseRunLanguage(LanguageArgument(allArgs), true);
        // The mode deletes its own file at the next restart: only a copy the
        // uninstaller made may take it, never a setup.exe started by hand.
        if (!IsTemporaryCopyPath(ModulePath())) {
            runlog::Write("\"-delself\" refused: this program is no copy in the temporary folder");
            m_exitCode = exitcode::kInvalidCommandLine;
            LogExitCode(m_exitCode);
            return FALSE;
        }
        unsigned long done = 0;
        unsigned long failed = 0;
        RemovalReport report;
        if (WaiterEvents(args, &done, &failed)) {
            report.done = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(done));
            report.failed = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(failed));
            report.restart = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(WaiterRestartEvent(args)));
        }
        RunSelfDeletingCopy(args[2], WaiterProcessId(args), report);
    }

    m_hInstance = GetModuleHandleW(nullptr);
    SetResourceModule(m_hInstance);

    const bool installer = IsInstallerRole(args, ModulePath());
    LogRunStart(installer ? "installer" : "uninstaller");
    if (!installer) TakeScopeOf(ModulePath());
    ChooseRunLanguage(LanguageArgument(allArgs), !installer);
    const std::string title = LoadResString(IDS_SETUP_TITLE).substr(0, 127);
    if (installer && ScanCurrentUser(args) && ScanAllUsers(args)) {
        runlog::Write("nothing done: \"-allusers\" and \"-currentuser\" name two install modes");
        m_exitCode = exitcode::kInvalidCommandLine;
        LogExitCode(m_exitCode);
        return FALSE;
    }
    g_setup.currentUser = installer && ScanCurrentUser(args);
    // Before the question and the closing of instances: refused, nothing
    // at all has changed.
    if (!installer && !IsRemovableInstallation(ModulePath(), ModulePath())) {
        runlog::Write("nothing removed: this uninstaller's folder is not the product's installation");
        if (!g_setup.silent)
            SystemMessageBox(LoadResString(IDS_NOT_THE_INSTALLATION), title, MB_OK | MB_ICONEXCLAMATION);
        m_exitCode = exitcode::kFailure;
        LogExitCode(m_exitCode);
        return FALSE;
    }
    // An install without questions that shows its progress: everything "-s"
    // leaves out stays out, the question about running instances too.
    if (installer && ScanPassive(args)) {
        g_setup.silent = true;
        g_setup.passive = true;
    }
    // A run started elevated for a person: the person has answered already.
    if (!installer && !g_setup.silent && g_setup.elevatedFor == 0 &&
        SystemMessageBox(LoadResString(IDS_CONFIRM_UNINSTALL), title,
                         MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
        runlog::Write("the uninstall confirmation was refused");
        m_exitCode = exitcode::kUserExit;
        LogExitCode(m_exitCode);
        return FALSE;
    }

    // The removal of an installation for all users is the elevated run's.
    if (!installer && ElevationNeeded(g_setup.machineScope)) {
        m_exitCode = RunElevatedInstead(args, nullptr, false);
        LogExitCode(m_exitCode);
        return FALSE;
    }

    // A run for the person's own installation ends the person's own
    // instances alone ("-currentuser", an installer finding only the
    // person's own installation, an uninstaller of such one): the question
    // counts only what it closes. The person's own run that waits for this
    // elevated one is no instance.
    const bool personsOwnOnly = installer ? PersonsOwnInstallRun(args) : !g_setup.machineScope;
    const int others = CountInstances() - 1 - (g_setup.elevatedFor != 0 ? 1 : 0) -
                       (personsOwnOnly ? CountOtherUsersInstances(g_setup.elevatedFor) : 0);
    if (others > 0 && g_setup.quiet) {
        // Nobody answers the question, and closing would lose unsaved work:
        // the instances keep running, and files they hold are replaced or
        // removed at the next restart.
        runlog::Writef("%d other instance(s) running: left running (-quiet), nothing asked or closed", others);
    } else if (others > 0) {
        runlog::Writef("%d other instance(s) running", others);
        if (installer && !QuietCloseRequested(args) && !g_setup.passive &&
            SystemMessageBox(InstanceQuestion(others), title, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            runlog::Write("the question about running instances was answered No");
            SystemMessageBox(LoadResString(IDS_SETUP_ABORTED), title, MB_OK | MB_ICONINFORMATION);
            m_exitCode = exitcode::kUserExit;
            LogExitCode(m_exitCode);
            return TRUE;
        }
        CloseOtherInstances(g_setup.elevatedFor, personsOwnOnly);
    }

    if (installer) {
        const int result = RunInstall();
        m_exitCode = exitcode::AfterInstall(result, g_setup.installFailed,
                                            RestartOperationsRegistered() || g_setup.restartPendingElsewhere);
        LogExitCode(m_exitCode);
        return result != 0;
    }
    // Without -wait this returns only when the copy couldn't be started.
    m_exitCode = StartUninstall(WaitRequested(args));
    LogExitCode(m_exitCode);
    return FALSE;
}
