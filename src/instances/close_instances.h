// Asks every other listed process to close and ends it.
#pragma once
#include <windows.h>

#include <string>

// The close request's wParam, set apart from an ordinary close (0).
constexpr WPARAM CLOSE_BY_SETUP = 1001;

// Whether an executable may be one of the list's members by its file name
// (IsListedInstance adds the identity check), without regard to letter case: the product's main
// program "Tavlo6.exe", or a copy of this program, that is a file named as
// ownPath's file, a name holding "setup.exe" (the installer),
// "TavUnInst.exe" (the installed uninstaller) or "uni*.tmp" (the
// uninstaller's self-deleting copy). Both arguments are full paths; an empty imagePath never matches.
bool IsInstanceImage(const std::string& imagePath, const std::string& ownPath);

// The exit code a listed process is ended with: 0 for the product's main
// program (by file name, any case), as if it had closed; 1618 ("another
// installation is in progress") for any other member, a run of this
// program, so that whoever waits on that run doesn't take it for a
// completed install or removal.
unsigned int InstanceExitCode(const std::string& imagePath);

// Whether the file is a release of this program: its version resource names
// the publisher as company and product::kSetupInternalName as internal
// name, as every release's does, whatever the file is called.
bool IsThisProgramsImage(const std::string& imagePath);

// Whether the executable of a listed process is one to close: the product's
// main program by its file name, or a file that passes IsInstanceImage's
// name rule and is a release of this program. "setup.exe" is a common name,
// and an id that a listed run of this program left behind may pass to any
// program of that name.
bool IsListedInstance(const std::string& imagePath, const std::string& ownPath);

// Works on a snapshot of g_instances' list; nothing when it can't be read.
// For each id except this process's own, wherever it stands, in list
// order: WM_CLOSE with CLOSE_BY_SETUP to its window (or to null when it has
// none), 10 ms, then termination with InstanceExitCode, without waiting for
// the end. A listed process ends without leaving the list when it crashes or is
// killed, and the system may give its id to an unrelated process; so an id
// is passed over, without request or termination, unless its process can
// be opened with PROCESS_QUERY_LIMITED_INFORMATION and its executable passes
// IsListedInstance. That handle stays open until the termination, so the id
// can't pass to yet another process in between. alsoPassedOver, when not
// 0, is passed over as this process's own id is (the person's run that
// started this one elevated and waits for it). With personsOwnOnly (a run
// for a person's own installation), a process that runs as another user is
// passed over too.
void CloseOtherInstances(unsigned long alsoPassedOver = 0, bool personsOwnOnly = false);

// How many of the listed processes CloseOtherInstances with personsOwnOnly
// leaves running because they run as another user: those that open and
// pass IsListedInstance, but for this process and alsoPassedOver.
int CountOtherUsersInstances(unsigned long alsoPassedOver = 0);
