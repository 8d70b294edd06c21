// The application object; its start-up routine picks the program's role.
#pragma once
#include <string>

#include "base/command_line.h"
#include "framework/win_app.h"
#include "uninstall/removal_handshake.h"

class CSetupApp : public CWinApp {
public:
    BOOL InitInstance() override;
};

// Whether an installer's run works on the person's own installation, and so
// ends the person's own instances alone: "-currentuser", or, without
// "-allusers", only an installation under HKEY_CURRENT_USER registered.
bool PersonsOwnInstallRun(const ArgList& args);

// The question asked before the installer closes the other running instances:
// string 1 for one, else string 4 with the number in place of its %d.
std::string InstanceQuestion(int others);

// The self-deleting copy's work, given the installed uninstaller's path:
// schedules the copy's own file for deletion at the next start of Windows,
// waits 1000 ms for the uninstaller to end, then deletes the uninstaller and
// runs the uninstall work on its folder. When that folder (the path up to
// its last separator) is no full path, nothing is deleted or removed.
// With waiterPid, the id of an uninstaller that waits ("-wait") and still
// runs: no 1000 ms wait; the uninstall work first, then the outcome is
// reported to the uninstaller (ReportRemoval), and once its process has
// ended (at most 60 s later) its file is deleted, or registered for
// deletion at the next start of Windows, and the emptied folder removed.
// Returns the removal's outcome: 0, or 1603 when nothing was removed or the
// product's uninstall entry is still there. Nothing is deleted or removed,
// and *refused (when given) is set, when the folder is not the product's
// installation (IsRemovableInstallation).
// The report goes through the events the waiting uninstaller handed down.
// With no installation registered, nothing at all is done (1603) unless
// the uninstaller's file is a byte copy of this program: "-delself" may
// name any file.
int RemoveInstallationOf(const std::string& uninstallerPath, unsigned long waiterPid = 0,
                         const RemovalReport& report = RemovalReport(), bool* refused = nullptr);

// Deletes the uninstaller's file; false when it stays.
bool DeleteUninstaller(const std::string& uninstallerPath);

// The run log's first lines: the program's version, its command line, its
// role and the kind of Windows.
void LogRunStart(const char* role);

// The run log's last line: the exit code and its meaning.
void LogExitCode(int code);
