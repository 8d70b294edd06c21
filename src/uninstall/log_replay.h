// Removing what an install log records, and the shortcuts under their
// default names in every profile. Everything here is silent: a log that
// can't be opened, a missing file or a folder that isn't empty is passed
// over and the rest of the work goes on.
#pragma once
#include <string>

// Deletes every "Shell Link: " file of the log, then removes each
// "Made Dir: " folder and the folders above it while they are empty.
void RemoveLoggedLinks(const std::string& logPath);

// Deletes the files named by the log's file entries (kind: one prefix, or
// null for all five kinds) below folder, with DeleteMatching: text after
// " | " is a remark, and a rename entry names its target. Then tries each
// "Make Dir: " folder once, in file order, without touching its parents.
void RemoveLoggedFiles(const std::string& logPath, const std::string& folder, const char* kind);

// Deletes the files matching name (which may begin with a subfolder and hold
// wildcards in its last component) in folder, read-only and hidden ones
// included; folders that match are neither entered, removed nor changed.
// Returns how many went. A search path or a match's path over 259
// characters is skipped.
int DeleteMatching(const std::string& name, const std::string& folder);

// Deletes "Tavelon 6.lnk" from the startup and desktop folders and the
// "Tavelon 6" group from the programs folder, for all users and for every
// profile loaded under HKEY_USERS. A Shell Folders value whose path with the
// appended name would exceed 259 characters is skipped.
void RemoveStandardShortcuts();
