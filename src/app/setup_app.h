// The application object; its start-up routine picks the program's role.
#pragma once
#include <string>

#include "framework/win_app.h"

class CSetupApp : public CWinApp {
public:
    BOOL InitInstance() override;
};

// The question asked before the installer closes the other running instances:
// string 1 for one, else string 4 with the number in place of its %d.
std::string InstanceQuestion(int others);

// The self-deleting copy's work, given the installed uninstaller's path:
// schedules the copy's own file for deletion at the next start of Windows,
// waits 1000 ms for the uninstaller to end, then deletes the uninstaller and
// runs the uninstall work on its folder. When that folder (the path up to
// its last separator) is no full path, nothing is deleted or removed. False,
// with nothing deleted or removed, when the folder is not the product's
// installation (IsRemovableInstallation); true otherwise.
bool RemoveInstallationOf(const std::string& uninstallerPath);
