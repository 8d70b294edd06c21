// The start-up routine's reading of its argument vector. args[0] is the
// program path; switches are single arguments.
#pragma once
#include <string>
#include <vector>

using ArgList = std::vector<std::string>;

// "-s" (any case) at any position from 1 on.
bool ScanSilent(const ArgList& args);

// "-delself" (exact case) at position 1 with the uninstaller's path at 2.
bool IsSelfDeleteMode(const ArgList& args);

// "-install" (any case) at position 1, else "setup.exe" anywhere in the
// lower-cased program path.
bool IsInstallerRole(const ArgList& args, const std::string& modulePath);

// "-s" or "/s" (any case) at any position from 2 on: close running
// instances without asking.
bool QuietCloseRequested(const ArgList& args);

// The uninstaller path's drive and folder, up to and including its last
// separator, as _splitpath gives them.
std::string InstallFolderOf(const std::string& uninstallerPath);

// The process's own arguments as the run-time library split them.
ArgList ProcessArgs();
