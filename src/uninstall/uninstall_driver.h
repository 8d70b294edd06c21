// The uninstaller's hand-over to its self-deleting copy, and the uninstall
// work that copy carries out.
#pragma once
#include <string>

// Copies the running uninstaller to a "uni*.tmp" file in the temporary
// folder, registers the copy's deletion at the next start of Windows,
// starts it with "-delself" and this program's path, and ends this process
// with exit code 0. Returns only when the copy can't be started.
void StartUninstall();

// The uninstall work on installFolder, which ends with a backslash.
void RunUninstall(const std::string& installFolder);
