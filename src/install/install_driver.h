// The installer's run once start-up has chosen the installer role.
#pragma once
#include <string>

#include "base/command_line.h"

// 0 when setup ran to its end, 1 when the user abandoned it. Does not return
// when the setup files are damaged: the process ends with exit code 1.
int RunInstall();

// Settles which installation the run works on (installDir, machineScope):
// "-currentuser" names the person's own (HKEY_CURRENT_USER), "-allusers"
// the one for all users (HKEY_LOCAL_MACHINE): that one's installation, or
// a fresh one there. Without either, the registered one, the one for all
// users when both are; an interactive run then records both
// (bothInstallations), for the wizard's mode to choose. With none there,
// a fresh install (freshInstall): the install options, then the mode (a
// silent run is for all users unless "-currentuser"), and the "-instdir"
// folder or the mode's default parent folder (defaultFolder), with
// "\Tavelon 6".
void ChooseInstallation(const ArgList& args);

// The command-line options of a fresh install, read into g_setup from
// position 1 on: "-instdir" (exact case) with the next argument sets
// installDir when that names an existing folder, made a full path from the
// current folder ("D:" meaning its root, one trailing "\" or "/" dropped),
// and clears it otherwise (a missing folder, a file, a path too long), so
// that a later unusable folder cancels an earlier one; the value is looked
// at in its own turn as well.
// "-runafter", "-allusers", "-autostart" and "-nodeskico" (any case) set
// their flags. Anything else, "-instdir" as the last argument included, has
// no effect.
void ReadInstallOptions(const ArgList& args);

// Shows string 18 (even in silent runs, but not with "-quiet"), opens the
// maker's web site (not with "-quiet") and ends the process with exit code 1.
[[noreturn]] void StopDamagedSetup();

// The query ("?..." to the end of the line) of the first line of the
// home-page shortcut that begins with "URL=http://"; empty when there is
// none, the line has no "?", or the file can't be read.
std::string HomePageQuery(const std::string& homePagePath);

// Whether a completed install opens a web page: an interactive fresh install
// or upgrade (a re-install of the same or an older version opens none).
bool WebPageWanted();

// Opens the installed page on an upgrade, else the install-script page with
// the home-page shortcut's query, or the installed page when it has none.
void OpenProductWebPage();
