// Files and folders opened relative to a folder held open, through the
// system's native call: a name is looked up in that very folder, however
// its path is renamed or relinked meanwhile, and a link or junction is
// opened itself, never followed.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/handles.h"

namespace loader {

// What an open makes or takes.
enum class OpenKind {
    kNewFolder,     // makes a folder; fails when the name exists
    kNewFile,       // makes a file; fails when the name exists
    kFolder,        // an existing folder (or a link standing there)
    kExistingAny,   // an existing entry of any kind (or a link)
    kExistingFile,  // an existing file, not a folder (or a link)
};

// Opens name in folder (relative; folder null: name is a full path) with
// access and share, a link itself rather than its target. security (may be
// null) is given to a new folder. No handle with error set on failure.
platform::KernelHandle OpenRelative(HANDLE folder, const std::wstring& name, OpenKind kind, ACCESS_MASK access,
                                    DWORD share, PSECURITY_DESCRIPTOR security, DWORD* error);

// One entry of a folder as its listing gives it.
struct ListedEntry {
    std::wstring name;
    DWORD attributes = 0;
};

// The entries of the folder held as folder ("." and ".." left out); false
// when it can't be listed.
bool ListHeldFolder(HANDLE folder, std::vector<ListedEntry>* entries);

// Deletes the entry open as entry (opened with DELETE access); false with
// the system's error set.
bool DeleteByHandle(HANDLE entry);

}  // namespace loader
