// The folders in which the installer makes shortcuts and its program group:
// the only places where the removal deletes a logged shortcut or removes a
// logged group folder, whatever a log says.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// A Shell Folders value, at most 511 characters; empty when missing.
std::string ShellFolderValue(HKEY key, const char* name);

// The programs folders as the shell reports them in its Shell Folders keys,
// from which the installer makes its shortcuts: all users', the current
// user's and those of every profile loaded under HKEY_USERS. Another
// profile's value counts only inside that profile's own folder with no link
// on the way (LoadedProfilesPlaces): its user can point it anywhere. Values
// that are no full path, or a drive's root, are left out. (SHGetFolderPathA is
// not asked: under Wine it writes its defaults over the Shell Folders
// values, which the removal must not change.)
std::vector<std::string> ProgramsFolders();

// The programs, desktop and startup folders, gathered the same way.
std::vector<std::string> ShortcutFolders();
