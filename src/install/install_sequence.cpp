#include "install/install_sequence.h"

#include <cstdlib>

#include "base/product.h"
#include "base/setup_state.h"
#include "install/file_placement.h"
#include "install/install_location.h"
#include "install/registration.h"
#include "install/shortcuts.h"
#include "log/install_log.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "log/log_replay.h"
#include "platform/run_log.h"

#include <windows.h>

namespace {

// Shortcuts and obsolete files of the installation being replaced. Its
// product files stay: placement overwrites them.
void RemovePreviousInstallation() {
    RemoveLoggedLinks(g_setup.installDir + product::kOldLogSuffix);
    RemoveLoggedLinks(g_setup.installDir + product::kLogSuffix);
    RemoveLoggedFiles(g_setup.sourceDir + product::kLogSuffix, g_setup.installDir,
                      logentry::kFileDel);
}

// The programs folder in use; an all-users folder too short to be real
// switches the whole run to per-user shortcuts and registration.
std::string ProgramsFolder() {
    if (g_setup.allUsers) {
        std::string common = ShellFolderPath(ShellFolder::kPrograms, true);
        if (common.size() >= 4) return common;
        g_setup.allUsers = false;
    }
    return ShellFolderPath(ShellFolder::kPrograms, false);
}

// Creates the folder of the normalised group name (upper folders of a nested
// name first) and logs it, whether or not it could be made. Returns the
// folder the group shortcuts go into; empty, with nothing made or logged,
// for a name that leads out of the programs folder ("..\x").
std::string MakeGroupFolder(const std::string& programs, const std::string& logPath) {
    const std::string& group = g_setup.groupName;
    // A name that trims to nothing puts the shortcuts straight into the
    // programs folder. That folder is not ours: logged as the group, the
    // uninstaller would remove it, and the folders above it, once empty.
    if (group.empty()) return programs;
    std::string folder = programs + "\\" + group;
    if (!platform::IsInsideFolder(folder, programs)) return std::string();
    for (size_t i = 1; i < group.size(); ++i)
        if (group[i] == '\\')
            CreateDirectoryA((programs + "\\" + group.substr(0, i)).c_str(), nullptr);
    if (CreateDirectoryA(folder.c_str(), nullptr))
        runlog::Writef("made the program group folder %s", folder.c_str());
    if (!AppendLogLine(logPath, logentry::kMadeDir + folder)) g_setup.installFailed = true;
    return folder;
}

void CreateShortcutIn(ShellFolder kind) {
    std::string folder = ShellFolderPath(kind, g_setup.allUsers);
    if (!folder.empty()) CreateMainProgramShortcut(folder);
}

// A Tavlo6.ini beside the self-extracting archive replaces the settings file.
void TakeOverSettingsFile() {
    const char* archive = getenv("sfxname");
    std::string folder = platform::ParentFolder(archive);
    if (!folder.empty()) CopyOneFile(product::kSettingsFile, folder, g_setup.installDir, nullptr);
}

}  // namespace

int RunInstallSequence() {
    runlog::Writef("install folder %s, for %s", g_setup.installDir.c_str(),
                   g_setup.allUsers ? "all users" : "the current user");
    if (!g_setup.freshInstall) RemovePreviousInstallation();

    PlaceFiles(g_setup.sourceDir + product::kLogSuffix);

    // Without the manifest's lines in the install log, the removal would
    // know nothing of the files just placed.
    const std::string logPath = g_setup.installDir + product::kLogSuffix;
    runlog::Write("the install log:");
    if (CopyMatching(product::kLogName, g_setup.installDir, g_setup.sourceDir) != 1 ||
        !AppendLogLine(logPath, "")) {
        runlog::Writef("  FAILED: the install log %s can't be written", logPath.c_str());
        g_setup.installFailed = true;
    }

    // The uninstaller is what cleans up after the product: without it in
    // place, an uninstall entry and shortcuts would point at nothing and
    // what was placed could never be removed through them.
    const std::string uninstaller = g_setup.installDir + product::kUninstallerSuffix;
    if (!platform::PathExists(uninstaller) || platform::FolderExists(uninstaller)) {
        g_setup.installFailed = true;
        TakeOverSettingsFile();
        return 0;
    }

    // A missing shell folder value would put the group or a shortcut at the
    // root of the current drive; such a group or shortcut is skipped.
    const std::string programs = ProgramsFolder();
    g_setup.groupName = platform::TrimFolderText(g_setup.groupName);
    if (!programs.empty()) {
        const std::string group = MakeGroupFolder(programs, logPath);
        if (!group.empty() && platform::PathExists(group)) CreateGroupShortcuts(group);
    }
    if (g_setup.desktopIcon) CreateShortcutIn(ShellFolder::kDesktop);
    if (g_setup.autoStart) CreateShortcutIn(ShellFolder::kStartup);

    RegisterProduct();
    TakeOverSettingsFile();
    return 0;
}
