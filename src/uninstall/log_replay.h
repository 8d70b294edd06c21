// Removing what an install log records, and the shortcuts under their
// default names in every profile.
#pragma once
#include <string>

// Deletes every "Shell Link: " file of the log, then removes each
// "Made Dir: " folder and the folders above it while they are empty.
void RemoveLoggedLinks(const std::string& logPath);

// Deletes the files named by the log's file entries (kind: one prefix, or
// null for all five kinds) below folder, then tries each "Make Dir: " folder
// once.
void RemoveLoggedFiles(const std::string& logPath, const std::string& folder, const char* kind);

// Deletes the files matching name (which may begin with a subfolder) in
// folder, read-only and hidden ones included. Returns how many went.
int DeleteMatching(const std::string& name, const std::string& folder);

// Deletes "Tavelon 6.lnk" from the startup and desktop folders and the
// "Tavelon 6" group from the programs folder, for all users and for every
// profile loaded under HKEY_USERS.
void RemoveStandardShortcuts();
