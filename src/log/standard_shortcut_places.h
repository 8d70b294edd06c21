// Where the removal may sweep the product's shortcuts under their default
// names. Every user can write the Shell Folders values of their own profile,
// and the removal runs with administrator rights: a value pointed anywhere
// would make it delete there. So only folders that can be trusted count.
#pragma once
#include <string>
#include <vector>

// The startup, desktop and programs folder of one profile; an empty member
// is not to be touched.
struct ShortcutPlaces {
    std::string startup;
    std::string desktop;
    std::string programs;
};

// For an installation for all users (machineScope): all users' folders and
// the current user's, from the shell's known-folder call; then, for every
// other profile loaded under HKEY_USERS, its Shell Folders values, each
// kept only when it lies inside that profile's own folder (the ProfileList
// entry, which only administrators can change) with no link or junction on
// the way from the profile's folder to it. A profile whose product key
// registers a person's own installation ("Path") is left out: those
// shortcuts are that installation's. For a person's own installation: the
// current user's folders alone.
std::vector<ShortcutPlaces> StandardShortcutPlaces(bool machineScope = true);

// The other profiles' part of that: one entry per profile loaded under
// HKEY_USERS but those holding a person's own installation, each value kept
// only inside the profile's own folder.
std::vector<ShortcutPlaces> LoadedProfilesPlaces();
