// The uninstaller's hand-over to its self-deleting copy, and the uninstall
// work that copy carries out.
#pragma once
#include <string>

// Copies the running uninstaller to a "uni*.tmp" file in the temporary
// folder, registers the copy's deletion at the next start of Windows,
// starts it with "-delself" and this program's path (and "-s", and
// "-log" with the run log's full path, when this run has them), and ends
// this process with exit code 0. Returns only when the copy can't be
// started: 1603. With waitForRemoval the copy also gets "-waiter" and this
// process's id, and the function returns the removal's outcome code once
// the copy reports it (CRemovalWait); the caller ends the process with it.
int StartUninstall(bool waitForRemoval);

// The uninstall work on installFolder, which ends with a backslash.
void RunUninstall(const std::string& installFolder);
