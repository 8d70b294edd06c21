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

// Whether this process has handed any operation to the next start of
// Windows (through either mechanism).
bool RestartOperationsRegistered();
