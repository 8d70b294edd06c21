// The one process-wide record of options and paths. The start-up routine,
// the install driver, the wizard pages and the install sequence read and
// write its fields directly; it is never saved.
#pragma once
#include <windows.h>

#include <string>

#include "base/version.h"

typedef BOOL(WINAPI* IsWow64ProcessFn)(HANDLE, PBOOL);

// kernel32's IsWow64Process, or null.
IsWow64ProcessFn LookUpWow64Probe();

struct SetupState {
    std::string installDir;  // destination, no trailing backslash
    std::string sourceDir;   // folder of the running setup program
    std::string groupName;   // program group below the programs folder
    bool allUsers = false;
    // Where the installation is registered: under HKEY_LOCAL_MACHINE (for
    // all users, needs administrator rights) or under HKEY_CURRENT_USER
    // (the person's own, needs none). An existing installation keeps its
    // own; a fresh one takes allUsers when its install starts.
    bool machineScope = true;
    // A fresh install's folder is the default one of its mode (no
    // "-instdir", nothing browsed): the destination page follows the mode
    // while it is, between these two (each with "\Tavelon 6").
    bool defaultFolder = false;
    std::string personsDefaultDir;
    std::string machineDefaultDir;
    // An interactive run that no switch tied to one installation, with one
    // registered for all users and one for the person: the destination
    // page's mode picks the one upgraded, each in its own folder with its
    // own program group (machineScope, installDir and groupName follow).
    bool bothInstallations = false;
    std::string machineInstalledDir;
    std::string personsInstalledDir;
    std::string machineGroupName;
    std::string personsGroupName;
    // "-currentuser" (installer): a fresh silent install for the person.
    bool currentUser = false;
    // The wizard window an elevated run reports its progress to
    // ("-progress"), or the wizard whose install runs elevated; null for none.
    HWND progressWindow = nullptr;
    // Set by a wizard's install handed to an elevated run: the person
    // declined Windows' prompt (nothing changed), or the run left files to
    // the next start of Windows (its exit code 3010).
    bool elevationDeclined = false;
    bool restartPendingElsewhere = false;
    // The person's own run that started this one with administrator rights
    // and waits for it ("-elevated PID"); 0 for a run started by a person.
    unsigned long elevatedFor = 0;
    bool autoStart = false;
    bool desktopIcon = true;
    bool runAfter = false;
    bool silent = false;
    // "-passive" (installer): silent, with a small progress window.
    bool passive = false;
    // "-quiet": silent, and nothing waits for a person (see ScanQuiet).
    bool quiet = false;
    bool freshInstall = false;
    bool upgrading = false;
    VersionQuad version;
    // Looked up once, after the strings above; null where kernel32 lacks it.
    IsWow64ProcessFn wow64Probe = LookUpWow64Probe();
    // Set by the install work when a manifest entry could not be placed or
    // a line of the install log could not be written.
    bool installFailed = false;
    // The bytes of the files placement put in place (the uninstall entry's
    // estimated size).
    unsigned long long placedBytes = 0;
    // How many manifest entries placement passed over as failed.
    int entriesNotPlaced = 0;
    // Set by a quiet removal that left a file or folder in use to the next
    // start of Windows.
    bool removalLeftForRestart = false;
    // The file of an uninstaller that waits for the removal: it is deleted
    // once its process has ended, not left to the restart.
    std::string uninstallerInUse;
};

// Defined with the other process-wide objects, in their construction order.
extern SetupState g_setup;

// The folder of the running executable without trailing backslash; empty
// when its path holds no backslash.
std::string ModuleFolder();

// The full path of the running executable.
std::string ModulePath();
