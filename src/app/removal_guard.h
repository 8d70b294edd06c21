// Which folder an uninstaller may remove: its own only when that is the
// product's installation, so that a copy of the program that merely lies
// beside the installer (a release folder holds TavUnInst.exe and the
// manifest TavUnInst.log, as an install folder does) removes neither that
// folder nor the registration of the product installed elsewhere.
#pragma once
#include <string>

// Whether the installation in the folder of uninstallerPath (a full path)
// may be removed. With an installation registered (for all users, for the
// person, or both: RegisteredInstallDir), only when such a folder is this one, both
// compared as platform::SamePath compares them. With none registered (the
// registration is gone, the install log alone tells what to remove), unless
// the folder is a release folder: one holding "setup.exe" with the same
// bytes as the file at ownPath, the running program (an install folder
// never holds the setup program; the uninstaller and its temporary copy are
// byte copies of it).
bool IsRemovableInstallation(const std::string& uninstallerPath, const std::string& ownPath);

// Sets g_setup.machineScope for the removal of the installation in the
// folder of uninstallerPath: off when HKEY_CURRENT_USER registers that
// folder (the person's own installation), on otherwise; and with it off,
// DeferToNextSignIn for whatever waits.
void TakeScopeOf(const std::string& uninstallerPath);

// Whether the two files can be read and hold the same bytes.
bool SameFileContent(const std::string& a, const std::string& b);
