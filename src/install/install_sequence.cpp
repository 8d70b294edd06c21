#include "install/install_sequence.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/group_folder.h"
#include "base/product.h"
#include "base/setup_state.h"
#include "install/file_placement.h"
#include "install/file_replacement.h"
#include "install/install_location.h"
#include "install/obsolete_files.h"
#include "install/registration.h"
#include "install/shell_warm_up.h"
#include "install/shortcuts.h"
#include "install/staging_folder.h"
#include "install/uninstaller_first.h"
#include "log/install_log.h"
#include "platform/deferred_ops.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "log/log_replay.h"
#include "platform/run_log.h"

#include <windows.h>
#include "platform/environment.h"
#include "platform/wide_text.h"

namespace {

// The shortcuts of the installation being replaced, and the files the new
// manifest's "File Del: " entries name. Its product files are placement's
// to replace, or RemoveObsoleteFiles's to delete. The shortcuts this run
// makes (planned, in their order) are left from the first on for as long as
// each is there: they are compared when they are made, and saved again only
// when they differ. One after a gap goes as before, so that made again it
// is logged after the one before it. Returns those left.
std::vector<std::string> RemovePreviousInstallation(const std::vector<std::string>& planned) {
    std::vector<std::string> kept;
    for (const std::string& link : planned) {
        if (!platform::PathExists(link) || platform::FolderExists(link)) break;
        kept.push_back(link);
    }
    RemoveLoggedLinks(g_setup.installDir + product::kOldLogSuffix, kept);
    RemoveLoggedLinks(g_setup.installDir + product::kLogSuffix, kept);
    RemoveLoggedFiles(g_setup.sourceDir + product::kLogSuffix, g_setup.installDir,
                      logentry::kFileDel);
    return kept;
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

// The folder the group shortcuts go into: the programs folder itself for a
// name that trims to nothing; empty for none (no programs folder, or a
// name that leads out of it or back to it).
std::string GroupFolder(const std::string& programs) {
    if (programs.empty()) return std::string();
    // That folder is not ours: logged as the group, the uninstaller would
    // remove it, and the folders above it, once empty.
    if (g_setup.groupName.empty()) return programs;
    // The resolved folder is the one made and logged: the group page has
    // checked the name by the same resolution.
    return GroupFolderOf(programs, g_setup.groupName);
}

// The desktop and startup folders that get the main program's shortcut.
std::vector<std::string> MainShortcutFolders() {
    std::vector<std::string> folders;
    for (const auto& wanted : {std::make_pair(g_setup.desktopIcon, ShellFolder::kDesktop),
                               std::make_pair(g_setup.autoStart, ShellFolder::kStartup)}) {
        const std::string folder = wanted.first ? ShellFolderPath(wanted.second, g_setup.allUsers) : "";
        if (!folder.empty()) folders.push_back(folder);
    }
    return folders;
}

// The shortcuts the run makes, in their order.
std::vector<std::string> PlannedLinks(const std::string& group) {
    std::vector<std::string> links;
    if (!group.empty()) links = GroupShortcutPaths(group);
    for (const std::string& folder : MainShortcutFolders()) links.push_back(MainProgramShortcutPath(folder));
    return links;
}

// Creates the group folder (upper folders of a nested name first) and logs
// it, whether or not it could be made, unless logged is set: the log names
// it already.
void MakeGroupFolder(const std::string& programs, const std::string& folder, const std::string& logPath,
                     bool logged) {
    if (folder.empty() || folder == programs) return;
    // Logged before it is made, so that a run stopped in between leaves
    // nothing the log doesn't name.
    if (!logged && !AppendLogLine(logPath, logentry::kMadeDir + folder)) g_setup.installFailed = true;
    const size_t below = platform::FullPath(programs + "\\").size();
    for (size_t i = below; i < folder.size(); ++i)
        if (folder[i] == '\\') CreateDirectoryW(platform::Wide(folder.substr(0, i)).c_str(), nullptr);
    if (CreateDirectoryW(platform::Wide(folder).c_str(), nullptr))
        runlog::Writef("made the program group folder %s", folder.c_str());
}

void CreateShortcutIn(ShellFolder kind) {
    std::string folder = ShellFolderPath(kind, g_setup.allUsers);
    if (!folder.empty()) CreateMainProgramShortcut(folder);
}

constexpr char kStagedLogName[] = "log.tmp";
constexpr char kStagedCopyName[] = "copy.tmp";

// The install log's first part: the manifest, as UTF-8, and the empty line
// that ends its last line. An earlier log is replaced only by a complete
// one, written in the staging folder and moved over it, so that a run
// stopped meanwhile leaves the one or the other.
bool WriteLogStart(const std::string& manifestPath, const std::string& path,
                   const std::vector<std::string>& carried, unsigned long long* bytes) {
    if (!CopyLogAsUtf8(manifestPath, path, bytes) || !AppendLogLine(path, "")) return false;
    for (const std::string& entry : carried)
        if (!AppendLogLine(path, entry)) return false;
    return true;
}

bool StartInstallLog(const std::string& manifestPath, const std::string& logPath,
                     const StagingFolder& staging, const std::vector<std::string>& carried) {
    unsigned long long bytes = 0;
    const std::string staged = staging.FileName(kStagedLogName);
    bool written;
    if (!staged.empty() && platform::PathExists(logPath) && !platform::FolderExists(logPath)) {
        written = WriteLogStart(manifestPath, staged, carried, &bytes) &&
                  MoveFileExW(platform::Wide(staged).c_str(), platform::Wide(logPath).c_str(),
                              MOVEFILE_REPLACE_EXISTING);
        if (!written) DeleteFileW(platform::Wide(staged).c_str());
    } else {
        written = WriteLogStart(manifestPath, logPath, carried, &bytes);
    }
    // The log's bytes count towards the installed size, as the manifest's
    // did when it was copied as it stood.
    if (written) g_setup.placedBytes += bytes;
    return written;
}

// A Tavlo6.ini beside the self-extracting archive replaces the settings file.
void TakeOverSettingsFile() {
    const std::string archive = platform::EnvironmentValue("sfxname");
    std::string folder = platform::ParentFolder(archive);
    if (!folder.empty()) CopyOneFile(product::kSettingsFile, folder, g_setup.installDir, nullptr);
}

// Reports placement's progress on, and starts the shell's warm-up at
// placement's first step, once placement has started its copy workers.
// Under Wine a new thread's start waits for the loader's lock, which the
// warm-up holds for tens of milliseconds while it loads the window, COM and
// shell libraries: started before the workers, it held them, and placement
// with them, that long. The warm-up is waited for when this ends.
class WarmUpAtPlacement : public InstallProgress {
public:
    WarmUpAtPlacement(InstallProgress& progress, bool wanted) : m_progress(progress), m_wanted(wanted) {}
    void Begin(int total) override { m_progress.Begin(total); }
    void Step(int done, const std::string& item) override {
        if (m_wanted && !m_warmUp) m_warmUp.emplace();
        m_progress.Step(done, item);
    }
    void End() override { m_progress.End(); }

private:
    InstallProgress& m_progress;
    const bool m_wanted;
    std::optional<ShellWarmUp> m_warmUp;
};

}  // namespace

int RunInstallSequence(InstallProgress& progress) {
    // A fresh installation is registered where its mode says; an existing
    // one stays where it is registered, whatever its mode.
    if (g_setup.freshInstall) g_setup.machineScope = g_setup.allUsers;
    // A person's own installation has no rights to the next start of
    // Windows: what is in use waits for the person's next sign-in.
    DeferToNextSignIn(!g_setup.machineScope);
    runlog::Writef("install folder %s, for %s, registered under %s", g_setup.installDir.c_str(),
                   g_setup.allUsers ? "all users" : "the current user",
                   g_setup.machineScope ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER");
    const std::string manifestPath = g_setup.sourceDir + product::kLogSuffix;
    const std::string logPath = g_setup.installDir + product::kLogSuffix;
    const int entries = CountPlacementEntries(manifestPath);
    // A missing shell folder value would put the group or a shortcut at the
    // root of the current drive; such a group or shortcut is skipped.
    const std::string programs = ProgramsFolder();
    g_setup.groupName = GroupNameAsUsed(g_setup.groupName);
    const std::string group = GroupFolder(programs);
    std::vector<std::string> carried;
    std::vector<std::string> keptLinks;
    if (!g_setup.freshInstall) {
        keptLinks = RemovePreviousInstallation(PlannedLinks(group));
        // What the earlier release placed and this one doesn't goes while
        // the earlier log still names it; the new log carries on whatever
        // stays. Into the setup's own folder the log is the manifest. A
        // manifest that places nothing (unreadable, empty, not one) is no
        // release that has dropped every file: nothing goes then.
        if (entries > 0 && !platform::EqualsNoCase(platform::WithSeparator(g_setup.installDir),
                                                   platform::WithSeparator(g_setup.sourceDir)))
            carried = RemoveObsoleteFiles(logPath, manifestPath, g_setup.installDir);
    }
    // The shortcuts left in place, and their group, are in the new log from
    // its start, so that an install stopped before they are made again
    // still leaves them to the uninstaller. The group's come first of all.
    const bool groupLogged = !keptLinks.empty() && !group.empty() && group != programs;
    if (groupLogged) carried.push_back(logentry::kMadeDir + group);
    for (const std::string& link : keptLinks) carried.push_back(logentry::kShellLink + link);

    // Steps: the install log, each entry to place, the group's shortcuts,
    // the desktop and autostart shortcuts when wanted, the registration.
    int done = 0;
    progress.Begin(entries + 3 + (g_setup.desktopIcon ? 1 : 0) + (g_setup.autoStart ? 1 : 0));

    // The install log comes before anything is placed: whenever the run
    // stops, the log names every file and folder it may have placed, and the
    // uninstaller removes them (names of files not placed yet are passed
    // over). The shortcuts and the group are appended as they are made.
    runlog::Write("the install log:");
    progress.Step(done++, logPath);
    CreateFolderChain(g_setup.installDir);
    // The uninstaller comes first of all: an install stopped from here on
    // leaves the program that removes it. Only while its file is being
    // made is there none.
    PlaceUninstallerFirst(manifestPath);
    StagingFolder staging(g_setup.installDir);
    if (!StartInstallLog(manifestPath, logPath, staging, carried)) {
        runlog::Writef("  FAILED: the install log %s can't be written", logPath.c_str());
        g_setup.installFailed = true;
    }

    {
        // Shortcuts already as they would be made are left by their files
        // alone: then the shell isn't needed, nor its libraries loaded.
        WarmUpAtPlacement placing(progress, !ShortcutsAlreadyMade(group, MainShortcutFolders()));
        const StagedReplacement staged(staging.FileName(kStagedCopyName));
        PlaceFiles(manifestPath, &placing, done);
    }
    done += entries;

    // The uninstaller is what cleans up after the product: without it in
    // place, an uninstall entry and shortcuts would point at nothing and
    // what was placed could never be removed through them.
    const std::string uninstaller = g_setup.installDir + product::kUninstallerSuffix;
    if (!platform::PathExists(uninstaller) || platform::FolderExists(uninstaller)) {
        runlog::Writef("the uninstaller %s is not in place: no shortcut made, nothing registered",
                       uninstaller.c_str());
        g_setup.installFailed = true;
        // Those left for this run to make again go as the others went.
        if (!keptLinks.empty()) RemoveLoggedLinks(logPath);
        TakeOverSettingsFile();
        progress.End();
        return 0;
    }

    const LinksLoggedAlready logged(keptLinks);
    progress.Step(done++, g_setup.groupName);
    if (!group.empty()) {
        MakeGroupFolder(programs, group, logPath, groupLogged);
        if (platform::PathExists(group)) CreateGroupShortcuts(group);
    }
    if (g_setup.desktopIcon) {
        progress.Step(done++, ShellFolderPath(ShellFolder::kDesktop, g_setup.allUsers));
        CreateShortcutIn(ShellFolder::kDesktop);
    }
    if (g_setup.autoStart) {
        progress.Step(done++, ShellFolderPath(ShellFolder::kStartup, g_setup.allUsers));
        CreateShortcutIn(ShellFolder::kStartup);
    }

    progress.Step(done++, product::kProductKey);
    RegisterProduct();
    TakeOverSettingsFile();
    progress.End();
    return 0;
}

int RunInstallSequence() {
    InstallProgress none;
    return RunInstallSequence(none);
}
