// Removing what an install log records, and the shortcuts under their
// default names in every profile. Everything here is silent: a log that
// can't be opened, a missing file or a folder that isn't empty is passed
// over and the rest of the work goes on.
#pragma once
#include <string>
#include <vector>

// Deletes every "Shell Link: " file of the log that is a ".lnk" file in a
// programs, desktop or startup folder (ShortcutFolders), then removes each
// "Made Dir: " folder that lies below a programs folder, and the folders
// above it while they are empty, stopping below the programs folder. Paths
// are resolved first; entries naming anything else are passed over.
// A logged shortcut whose resolved path is that of one of keep (compared
// without regard to case) is left in place.
void RemoveLoggedLinks(const std::string& logPath, const std::vector<std::string>& keep = {});

// Deletes the files named by the log's file entries (kind: one prefix, or
// null for all five kinds) below folder, with DeleteMatching: text after
// " | " is a remark, and a rename entry names its target. Then tries each
// "Make Dir: " folder once, in file order, without touching its parents;
// one that doesn't resolve to a folder below folder is passed over.
// atRestart: a file that can't be deleted now (in use) is deleted at the
// next start of Windows, and so is a folder that isn't empty once such a
// file has been left to it; g_setup.removalLeftForRestart is then set.
void RemoveLoggedFiles(const std::string& logPath, const std::string& folder, const char* kind,
                       bool atRestart = false);

// Deletes the files matching name (which may begin with a subfolder and hold
// wildcards in its last component) in folder, read-only and hidden ones
// included; folders that match are neither entered, removed nor changed,
// and neither are file links. Returns how many went. Nothing is deleted
// when the name's folder part, resolved, leaves folder
// (platform::SplitPatternInsideFolder), when folder is empty, when folder
// or a folder between it and the searched one is a link or junction, or
// when the search path or a match's path is over 259 characters.
// atRestart as for RemoveLoggedFiles; a file left to the restart isn't counted.
int DeleteMatching(const std::string& name, const std::string& folder, bool atRestart = false);

// Deletes the files in the install's staging folder (product::
// kStagingFolderName below installDir) and the folder, which an install
// stopped part-way may have left; a link or junction in its place is left.
void RemoveStagingFolder(const std::string& installDir);

// Deletes "Tavelon 6.lnk" from the startup and desktop folders and the
// four group shortcuts the installer makes from the "Tavelon 6" group of the
// programs folder, then the group folder when that empties it, for all
// users, the current user and every other profile loaded under HKEY_USERS
// (StandardShortcutPlaces: only folders that can be trusted). Nothing else
// is deleted, and nothing through a link or junction below those folders.
// For a person's own installation (machineScope off) the current user's
// folders alone; profiles with an installation of their own are left to it.
void RemoveStandardShortcuts(bool machineScope = true);
