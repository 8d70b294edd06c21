// Where an earlier installation lies, the default program-files folder, the
// shell folders and the WOW64 state.
#pragma once
#include <windows.h>

#include <string>

// The root of the product's own keys (product key, application path,
// uninstall entry): HKEY_LOCAL_MACHINE for an installation for all users,
// HKEY_CURRENT_USER for a person's own.
HKEY ProductRoot(bool machineScope);

// The folder of an installation registered under root (no trailing
// backslash), or empty: the product key's "Path", else the application path
// cut before "\Tavlo6.exe" (exact case). The folder's existence is not
// tested.
std::string RegisteredInstallDir(HKEY root);

// RegisteredInstallDir of g_setup.machineScope's root.
std::string PreviousInstallDir();

// The person's own programs folder (FOLDERID_UserProgramFiles, that is
// %LOCALAPPDATA%\Programs); where Windows doesn't know that folder (before
// Windows 7, and Wine), the local application data folder followed by
// "\Programs". Empty when neither is known. No trailing backslash.
std::string UserProgramFilesDir();

// The default parent folder of a fresh install in that mode: the program
// files folder for all users, the person's own programs folder otherwise.
std::string DefaultParentFolder(bool allUsers);

// "ProgramFilesDir" of the registry, else the Windows folder's drive root
// followed by "Program Files"; no trailing backslash.
std::string DefaultProgramFilesDir();

// True in a 32-bit process on 64-bit Windows; false where kernel32 lacks
// IsWow64Process.
bool RunningOnWow64();

enum class ShellFolder { kPrograms, kDesktop, kStartup };

// The Shell Folders value of that kind: the all-users value under
// HKEY_LOCAL_MACHINE when allUsers is set, else the current user's.
std::string ShellFolderPath(ShellFolder kind, bool allUsers);

// The Shell Folders value name ShellFolderPath reads.
const char* ShellFolderValueName(ShellFolder kind, bool allUsers);
