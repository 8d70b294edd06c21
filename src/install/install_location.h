// Where an earlier installation lies, the default program-files folder, the
// shell folders and the WOW64 state.
#pragma once
#include <string>

// The folder of an existing installation (no trailing backslash), or empty:
// the product key's "Path", else the application path cut before
// "\Tavlo6.exe" (exact case). The folder's existence is not tested.
std::string PreviousInstallDir();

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
