// Where the program takes libraries from: the system folder only. A library
// named like a system one and left beside a downloaded setup.exe, in the
// current folder or in the temporary folder (from which the uninstaller's
// copy runs) would otherwise be loaded and run its start-up code inside a
// program that typically runs elevated.
#pragma once
#include <string>

#include "platform/handles.h"

namespace platform {

// Limits the library search of the whole process, the loads that system
// libraries make on its behalf included, to the system folder. Called at the
// very start of the process, ahead of the run-time library's start-up, so
// it uses kernel32 alone and no object that needs constructing.
void RestrictLibrarySearch();

// What RestrictLibrarySearch does where the system lacks
// SetDefaultDllDirectories (Windows before 8 without its update): drops the
// current folder from the search, and loads from the system folder ahead of
// time the libraries that the system looks for by name in a program like
// this one, so that those later loads find them already loaded.
void RestrictLibrarySearchOfOlderSystems();

// The library of that bare file name ("version.dll") from the system folder,
// with its own dependencies looked for there; no module when it can't be
// loaded.
Module LoadSystemLibrary(const char* name);

// Whether the system folder holds a library of that bare file name (".dll"
// added when it has no extension), mapped as an image resource so that none
// of its code runs. False for a name with a folder or drive part.
bool SystemHasLibrary(const std::string& name);

}  // namespace platform
