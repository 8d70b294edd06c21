#include "install/install_driver.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/command_line.h"
#include "base/elevated_run.h"
#include "base/exit_codes.h"
#include "base/product.h"
#include "base/setup_state.h"
#include "framework/message_box.h"
#include "framework/string_table.h"
#include "framework/win_app.h"
#include "install/group_recovery.h"
#include "install/install_location.h"
#include "install/install_mode.h"
#include "install/install_sequence.h"
#include "log/install_log.h"
#include "platform/format_text.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/shell_start.h"
#include "platform/argument_quoting.h"
#include "platform/elevation.h"
#include "platform/processes.h"
#include "platform/deferred_ops.h"
#include "platform/run_log.h"
#include "resources/resource.h"
#include "wizard/progress_window.h"
#include "wizard/setup_dlg.h"
#include "platform/wide_text.h"

namespace {

std::string FormatVersionQuestion(const VersionQuad& installed, const VersionQuad& fresh,
                                  bool older) {
    if (older) {
        return platform::FormatText(
            LoadResString(IDS_OLDER_VERSION).c_str(), static_cast<int>(installed.major),
            static_cast<int>(installed.minor), static_cast<int>(installed.build),
            static_cast<int>(installed.revision), static_cast<int>(fresh.major),
            static_cast<int>(fresh.minor), static_cast<int>(fresh.build),
            static_cast<int>(fresh.revision));
    }
    return platform::FormatText(LoadResString(IDS_SAME_VERSION).c_str(),
                                static_cast<int>(fresh.major), static_cast<int>(fresh.minor),
                                static_cast<int>(fresh.build), static_cast<int>(fresh.revision));
}

// Why nothing was started, for the run log.
const char* NotStartedReason(platform::ShellStart outcome) {
    return outcome == platform::ShellStart::kNoShell
               ? "no desktop shell answers, and nothing is started with this program's rights"
               : "the desktop shell refused it";
}

// Through the person's desktop shell: a browser started by this program
// would run with its rights, and would be chosen by a per-user setting
// that any program of the person may change. folder: the browser's
// current folder (none when empty).
void OpenAddress(const std::string& address, const std::string& folder) {
    // A run without administrator rights is the person's own: what it
    // starts runs as the person.
    if (!platform::HoldsAdminRights()) {
        const bool opened = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", platform::Wide(address).c_str(), nullptr,
                                                                    folder.empty() ? nullptr : platform::Wide(folder).c_str(),
                                                                    SW_SHOWNORMAL)) > 32;
        runlog::Writef(opened ? "opened %s" : "the web page %s NOT opened", address.c_str());
        return;
    }
    const platform::ShellStart outcome = platform::StartThroughDesktopShell(address, folder);
    if (outcome == platform::ShellStart::kStarted)
        runlog::Writef("opened %s through the desktop shell", address.c_str());
    else
        runlog::Writef("the web page %s NOT opened: %s", address.c_str(), NotStartedReason(outcome));
}

// Started by the person's desktop shell, as the person: started from here,
// the product would run with the installer's rights for as long as it is
// open. The shell takes the path as a file name, so spaces in it need no
// quotes.
void StartProduct() {
    // An install that failed may have left no product to start.
    const std::string file = g_setup.installDir + product::kMainExeSuffix;
    if (!platform::PathExists(file) || platform::FolderExists(file)) return;
    if (!platform::HoldsAdminRights()) {
        const bool started = static_cast<bool>(platform::StartProcess(
            file.c_str(), platform::QuoteArgument(file), g_setup.installDir.c_str()));
        runlog::Writef(started ? "started %s" : "%s NOT started", file.c_str());
        return;
    }
    const platform::ShellStart outcome = platform::StartThroughDesktopShell(file, g_setup.installDir);
    if (outcome == platform::ShellStart::kStarted)
        runlog::Writef("started %s through the desktop shell", file.c_str());
    else
        runlog::Writef("Tavelon NOT started: %s; it can be started from its shortcut",
                       NotStartedReason(outcome));
}

// The folder that "-instdir" names, made full from the current folder so
// that the install path stored in the registry holds wherever setup runs
// next; a bare drive ("D:") is its root. One trailing separator is dropped.
// Empty when it is no existing folder (a file counts as missing) or the
// full path doesn't fit a path buffer.
std::string InstallParentFolder(const std::string& value) {
    if (!platform::FolderExists(value)) return std::string();
    std::string folder = platform::FullPath(platform::WithSeparator(value));
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

// Each installation's program group, for the destination page's choice
// between them; the mode shown first is the installation's own scope.
void RecoverBothGroupNames() {
    g_setup.machineGroupName = g_setup.groupName;
    g_setup.installDir = g_setup.personsInstalledDir;
    g_setup.groupName = product::kDefaultGroup;
    RecoverGroupName();
    g_setup.personsGroupName = g_setup.groupName;
    g_setup.installDir = g_setup.machineInstalledDir;
    g_setup.groupName = g_setup.machineGroupName;
    g_setup.allUsers = true;
}

}  // namespace

void ReadInstallOptions(const ArgList& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-instdir" && i + 1 < args.size()) {
            g_setup.installDir = InstallParentFolder(args[i + 1]);
        } else if (platform::EqualsNoCase(arg, "-runafter")) {
            g_setup.runAfter = true;
        } else if (platform::EqualsNoCase(arg, "-allusers")) {
            g_setup.allUsers = true;
        } else if (platform::EqualsNoCase(arg, "-autostart")) {
            g_setup.autoStart = true;
        } else if (platform::EqualsNoCase(arg, "-nodeskico")) {
            g_setup.desktopIcon = false;
        }
    }
}

[[noreturn]] void StopDamagedSetup() {
    runlog::Write("the setup's own files are damaged: no manifest, or Tavlo6.exe without a usable version");
    // Nobody would answer the message, and a browser opened for nobody
    // would stay on the screen.
    if (g_setup.quiet) {
        runlog::Write("no message and no web page (-quiet)");
    } else {
        AppMessageBox(LoadResString(IDS_DAMAGED_SETUP), MB_OK | MB_ICONSTOP);
        OpenAddress(product::kWebSite, std::string());
    }
    runlog::Writef("exit code %d: %s", exitcode::kDamagedSetup, exitcode::Meaning(exitcode::kDamagedSetup));
    exit(exitcode::kDamagedSetup);
}

std::string HomePageQuery(const std::string& homePagePath) {
    LogFile file = OpenStdFile(homePagePath, L"r");
    if (!file) return std::string();
    std::string query;
    char line[MAX_PATH];
    while (fgets(line, sizeof line, file.get()) != nullptr) {
        if (strncmp(line, "URL=http://", 11) != 0) continue;
        line[strcspn(line, "\r\n")] = '\0';
        const char* mark = strchr(line, '?');
        if (mark != nullptr) query = mark;
        break;
    }
    return query;
}

bool WebPageWanted() {
    return !g_setup.silent && (g_setup.freshInstall || g_setup.upgrading);
}

void OpenProductWebPage() {
    std::string query = HomePageQuery(g_setup.installDir + product::kHomePageSuffix);
    std::string address = product::kWebSite;
    if (!g_setup.upgrading && !query.empty())
        address += product::kInstallScriptPage + query;
    else
        address += product::kInstalledPage;
    // The current folder a browser started by this program would have had.
    OpenAddress(address, g_setup.installDir);
}

void ChooseInstallation(const ArgList& args) {
    const std::string forAll = RegisteredInstallDir(HKEY_LOCAL_MACHINE);
    const std::string forPerson = RegisteredInstallDir(HKEY_CURRENT_USER);
    const bool namedAll = ScanAllUsers(args);
    if (g_setup.currentUser || namedAll) {
        // The scope a switch names is the one worked on: its installation,
        // or a fresh one there.
        g_setup.machineScope = namedAll;
    } else {
        g_setup.machineScope = !forAll.empty() || forPerson.empty();
    }
    if (!forAll.empty() && !forPerson.empty() && !g_setup.silent && !g_setup.currentUser && !namedAll) {
        g_setup.bothInstallations = true;
        g_setup.machineInstalledDir = forAll;
        g_setup.personsInstalledDir = forPerson;
        runlog::Writef("installed for all users in %s and for this person in %s: the wizard's mode chooses",
                       forAll.c_str(), forPerson.c_str());
    } else if (!forAll.empty() && !forPerson.empty())
        runlog::Writef("installed for all users in %s and for this person in %s: the %s is re-installed",
                       forAll.c_str(), forPerson.c_str(), g_setup.machineScope ? "first" : "second");
    g_setup.installDir = g_setup.machineScope ? forAll : forPerson;
    if (!g_setup.installDir.empty()) return;

    ReadInstallOptions(args);
    // The deployment contract: a silent fresh install is for all users
    // unless it names the person alone.
    if (g_setup.silent) g_setup.allUsers = !g_setup.currentUser;
    if (g_setup.currentUser) g_setup.allUsers = false;
    g_setup.machineScope = g_setup.allUsers;
    g_setup.defaultFolder = g_setup.installDir.empty();
    g_setup.personsDefaultDir = DefaultParentFolder(false) + product::kFolderSuffix;
    g_setup.machineDefaultDir = DefaultParentFolder(true) + product::kFolderSuffix;
    if (g_setup.defaultFolder)
        g_setup.installDir = g_setup.allUsers ? g_setup.machineDefaultDir : g_setup.personsDefaultDir;
    else
        g_setup.installDir += product::kFolderSuffix;
    g_setup.freshInstall = true;
}

int RunInstall() {
    const ArgList args = ProcessArgs();
    g_setup.sourceDir = ModuleFolder();
    ChooseInstallation(args);
    g_setup.groupName = product::kDefaultGroup;

    const std::string newMainExe = g_setup.sourceDir + product::kMainExeSuffix;
    if (g_setup.freshInstall) {
        ReadFileVersion(newMainExe);
    } else {
        ReadFileVersion(g_setup.installDir + product::kMainExeSuffix);
        const VersionQuad installed = g_setup.version;
        ReadFileVersion(newMainExe);
        const uint32_t installedNumber = VersionNumber(installed);
        const uint32_t newNumber = VersionNumber(g_setup.version);
        if (g_setup.silent || installedNumber < newNumber) {
            g_setup.upgrading = true;
        } else {
            std::string question =
                FormatVersionQuestion(installed, g_setup.version, newNumber < installedNumber);
            if (AppMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) {
                runlog::Write("the version question was answered No");
                return 1;
            }
        }
        // Where nothing tells the mode, as a fresh install would choose.
        g_setup.allUsers = PreviousAllUsers(g_setup.silent);
        RecoverGroupName();
        if (g_setup.bothInstallations) RecoverBothGroupNames();
    }

    if (g_setup.version.major == 0 ||
        !platform::PathExists(g_setup.sourceDir + product::kLogSuffix))
        StopDamagedSetup();

    runlog::Writef("%s of version %s from %s", g_setup.freshInstall ? "fresh install" : "re-install",
                   VersionText(g_setup.version).c_str(), g_setup.sourceDir.c_str());
    TakeWizardChoices(args);
    // The wizard's mode is the person's to choose until the install starts:
    // then an install for all users in a run without rights is handed to
    // an elevated run, and the wizard shows its progress.
    const InstallWork work = [](InstallProgress& progress) {
        if (ElevationNeeded(g_setup.freshInstall ? g_setup.allUsers : g_setup.machineScope))
            InstallElevatedForWizard();
        else
            RunInstallSequence(progress);
    };
    if (g_setup.silent && ElevationNeeded(g_setup.machineScope)) {
        const int code = RunElevatedInstead(args, nullptr, true);
        runlog::Writef("exit code %d: %s", code, exitcode::Meaning(code));
        exit(code);
    }
    if (g_setup.silent) {
        if (g_setup.passive) {
            RunWithProgressWindow(work);
        } else if (g_setup.progressWindow != nullptr) {
            CWizardProgressSender progress(g_setup.progressWindow);
            RunInstallSequence(progress);
        } else {
            RunInstallSequence();
        }
    } else {
        CSetupDlg wizard(work);
        CWinApp* app = CurrentApp();
        if (app != nullptr) app->m_pMainWnd = &wizard;
        INT_PTR result = wizard.DoModal();
        if (app != nullptr && app->m_pMainWnd == &wizard) app->m_pMainWnd = nullptr;
        if (result != IDOK) {
            runlog::Write("the wizard was cancelled");
            return 1;
        }
    }

    SetCurrentDirectoryW(platform::Wide(g_setup.installDir).c_str());
    if (WebPageWanted()) OpenProductWebPage();
    // Files that wait for the restart would make the product run with old
    // and new files together.
    if (g_setup.runAfter && (RestartOperationsRegistered() || g_setup.restartPendingElsewhere))
        runlog::Write(g_setup.machineScope
                          ? "Tavelon NOT started: some of its files are replaced only at the next restart"
                          : "Tavelon NOT started: some of its files are replaced only at the person's next sign-in");
    else if (g_setup.runAfter)
        StartProduct();
    return 0;
}
