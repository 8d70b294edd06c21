#include "app/setup_app.h"

#include <cstdlib>

#include "app/removal_guard.h"
#include "base/command_line.h"
#include "base/exit_codes.h"
#include "base/setup_state.h"
#include "framework/message_box.h"
#include "framework/string_table.h"
#include "install/install_driver.h"
#include "instances/close_instances.h"
#include "instances/instance_manager.h"
#include "platform/format_text.h"
#include "platform/path_containment.h"
#include "platform/system_calls.h"
#include "platform/deferred_ops.h"
#include "uninstall/temporary_copy.h"
#include "uninstall/uninstall_driver.h"
#include "resources/resource.h"

namespace {

// The temporary copy's whole life: it removes the installation whose
// uninstaller started it, and leaves its own file to the next restart.
[[noreturn]] void RunSelfDeletingCopy(const std::string& uninstallerPath) {
    const bool removed = RemoveInstallationOf(uninstallerPath);
    if (!g_setup.silent)
        AppMessageBox(LoadResString(removed ? IDS_UNINSTALLED : IDS_NOT_THE_INSTALLATION), MB_OK);
    exit(removed ? exitcode::kSuccess : exitcode::kFailure);
}

}  // namespace

bool RemoveInstallationOf(const std::string& uninstallerPath) {
    // Registered before the wait: a copy ended in its first second (killed,
    // or closed by a second uninstaller that counts it as a running
    // instance) must still go at the next restart.
    DeleteAtRestart(ModulePath());
    platform::Calls().sleep(1000);  // lets the uninstaller end and release its file
    const std::string folder = InstallFolderOf(uninstallerPath);
    // A path without a full folder part ("x", or "-s" from a mistyped
    // command line) would make the current folder the install folder.
    if (!platform::IsFullPath(folder)) return true;
    // Checked again here, not only by the uninstaller: a copy may be
    // pointed at any uninstaller.
    if (!IsRemovableInstallation(uninstallerPath, ModulePath())) return false;
    DeleteFileA(uninstallerPath.c_str());  // a locked uninstaller just stays
    RunUninstall(folder);
    return true;
}

std::string InstanceQuestion(int others) {
    if (others == 1) return LoadResString(IDS_ONE_INSTANCE_OPEN);
    return platform::FormatText(LoadResString(IDS_INSTANCES_OPEN).c_str(), others);
}

BOOL CSetupApp::InitInstance() {
    const ArgList args = ProcessArgs();
    g_setup.silent = ScanSilent(args);
    if (IsSelfDeleteMode(args)) {
        // The mode deletes its own file at the next restart: only a copy the
        // uninstaller made may take it, never a setup.exe started by hand.
        if (!IsTemporaryCopyPath(ModulePath())) {
            m_exitCode = exitcode::kInvalidCommandLine;
            return FALSE;
        }
        RunSelfDeletingCopy(args[2]);
    }

    m_hInstance = GetModuleHandleA(nullptr);
    SetResourceModule(m_hInstance);
    const std::string title = LoadResString(IDS_SETUP_TITLE).substr(0, 127);

    const bool installer = IsInstallerRole(args, ModulePath());
    // Before the question and the closing of instances: refused, nothing
    // at all has changed.
    if (!installer && !IsRemovableInstallation(ModulePath(), ModulePath())) {
        if (!g_setup.silent)
            SystemMessageBox(LoadResString(IDS_NOT_THE_INSTALLATION), title, MB_OK | MB_ICONEXCLAMATION);
        m_exitCode = exitcode::kFailure;
        return FALSE;
    }
    if (!installer && !g_setup.silent &&
        SystemMessageBox(LoadResString(IDS_CONFIRM_UNINSTALL), title,
                         MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
        m_exitCode = exitcode::kUserExit;
        return FALSE;
    }

    const int others = CountInstances() - 1;
    if (others > 0) {
        if (installer && !QuietCloseRequested(args) &&
            SystemMessageBox(InstanceQuestion(others), title, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            SystemMessageBox(LoadResString(IDS_SETUP_ABORTED), title, MB_OK | MB_ICONINFORMATION);
            m_exitCode = exitcode::kUserExit;
            return TRUE;
        }
        CloseOtherInstances();
    }

    if (installer) {
        const int result = RunInstall();
        m_exitCode = exitcode::AfterInstall(result, g_setup.installFailed,
                                            RestartOperationsRegistered());
        return result != 0;
    }
    StartUninstall();  // returns only when the copy couldn't be started
    m_exitCode = exitcode::kFailure;
    return FALSE;
}
