// Registering the installed product with Windows.
#pragma once

// Writes the nine values under the root of g_setup.machineScope
// (HKEY_LOCAL_MACHINE for all users, HKEY_CURRENT_USER for the person's own
// installation, where Windows and package managers read per-user entries
// too), in their order: the product key's "AllUsers" ("B" all users, "A" current
// user) and "Path"; the application path of Tavlo6.exe; the uninstall
// entry's "Contact", "DisplayName", "DisplayVersion" (major.minor.build, the
// last two at least two digits), "Publisher", "UninstallString" (the
// uninstaller's path in double quotes) and "URLInfoAbout". Reads installDir,
// allUsers and version of g_setup. A failed write is passed over; the rest
// are still attempted. Then WriteUninstallDetails. When any write failed,
// g_setup.installFailed is set: the install is not complete (1603).
void RegisterProduct();

// The uninstall entry's further values, which deployment tools and the
// control panel read: "DisplayIcon" (Tavlo6.exe's path), "InstallLocation"
// (installDir), "InstallDate" (today, yyyymmdd, local time),
// "QuietUninstallString" (the quoted uninstaller with " -quiet -wait"), and as
// REG_DWORD "EstimatedSize" (placedBytes in KB, rounded up), "NoModify" and
// "NoRepair" (1), under the same root. Failed writes are passed over; false when any failed.
bool WriteUninstallDetails();
