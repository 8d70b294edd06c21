#include "app/setup_app.h"

#include <cstdlib>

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
#include "uninstall/uninstall_driver.h"
#include "resources/resource.h"

namespace {

// The temporary copy's whole life: it removes the installation whose
// uninstaller started it, and leaves its own file to the next restart.
[[noreturn]] void RunSelfDeletingCopy(const std::string& uninstallerPath) {
    RemoveInstallationOf(uninstallerPath);
    if (!g_setup.silent) AppMessageBox(LoadResString(IDS_UNINSTALLED), MB_OK);
    exit(exitcode::kSuccess);
}

}  // namespace

void RemoveInstallationOf(const std::string& uninstallerPath) {
    // Registered before the wait: a copy ended in its first second (killed,
    // or closed by a second uninstaller that counts it as a running
    // instance) must still go at the next restart.
    DeleteAtRestart(ModulePath());
    platform::Calls().sleep(1000);  // lets the uninstaller end and release its file
    const std::string folder = InstallFolderOf(uninstallerPath);
    // A path without a full folder part ("x", or "-s" from a mistyped
    // command line) would make the current folder the install folder.
    if (!platform::IsFullPath(folder)) return;
    DeleteFileA(uninstallerPath.c_str());  // a locked uninstaller just stays
    RunUninstall(folder);
}

std::string InstanceQuestion(int others) {
    if (others == 1) return LoadResString(IDS_ONE_INSTANCE_OPEN);
    return platform::FormatText(LoadResString(IDS_INSTANCES_OPEN).c_str(), others);
}

BOOL CSetupApp::InitInstance() {
    const ArgList args = ProcessArgs();
    g_setup.silent = ScanSilent(args);
    if (IsSelfDeleteMode(args)) RunSelfDeletingCopy(args[2]);

    m_hInstance = GetModuleHandleA(nullptr);
    SetResourceModule(m_hInstance);
    const std::string title = LoadResString(IDS_SETUP_TITLE).substr(0, 127);

    const bool installer = IsInstallerRole(args, ModulePath());
    // An install without questions that shows its progress: everything "-s"
    // leaves out stays out, the question about running instances too.
    if (installer && ScanPassive(args)) {
        g_setup.silent = true;
        g_setup.passive = true;
    }
    if (!installer && !g_setup.silent &&
        SystemMessageBox(LoadResString(IDS_CONFIRM_UNINSTALL), title,
                         MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
        m_exitCode = exitcode::kUserExit;
        return FALSE;
    }

    const int others = CountInstances() - 1;
    if (others > 0) {
        if (installer && !QuietCloseRequested(args) && !g_setup.passive &&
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
