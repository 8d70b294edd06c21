// File operations handed to Windows for its next start. Each tries the
// system's delayed operations first and falls back to the "rename" section
// of WININIT.INI. Operations registered earlier are carried out earlier.
#pragma once
#include <string>

// Deletes path at the next start of Windows. True when either mechanism
// took the request; false, with nothing scheduled, for an empty path.
bool DeleteAtRestart(const std::string& path);

// Renames source to target at the next start of Windows (target must not
// exist by then). False, with nothing scheduled, when either is empty.
bool RenameAtRestart(const std::string& target, const std::string& source);

// Appends "key=value" to the "rename" section of WININIT.INI, keeping every
// entry already there in its order, however long the section is.
bool AppendWininitEntry(const std::string& key, const std::string& value);

// Replaces target by source at the next start of Windows: the deletion of
// target, then the rename of source onto it. With DeferToNextSignIn on,
// one move that replaces.
bool ReplaceAtRestart(const std::string& target, const std::string& source);

// A person's own installation can't hand anything to the next start of
// Windows: the system's list of delayed operations and WININIT.INI need
// administrator rights, and both lie outside the person's profile. With
// this on, each operation is instead a command of the system's command
// processor under HKEY_CURRENT_USER's RunOnce key, which Windows runs once
// at the person's next sign-in and then removes. Such commands run in no
// set order, so each is whole on its own: a file's deletion also removes
// its folder once that is empty, and a replacement is one move. A path
// holding "%" (which the command processor would expand) or a command
// longer than the 260 characters Windows runs from that key is refused.
// (Wine's wineboot never runs that key; its tests run its commands.)
void DeferToNextSignIn(bool on);

// The RunOnce command that deletes path (a folder when it is one) at the
// next sign-in, or that moves source onto target when source is not
// empty; empty when it would be refused (see DeferToNextSignIn).
std::string SignInCommand(const std::string& path, const std::string& source = std::string());

// Whether this process has handed any operation to the next start of
// Windows (through either mechanism) or to the next sign-in.
bool RestartOperationsRegistered();
