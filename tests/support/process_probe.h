// Looking at other running processes of the prefix: which run a given
// executable, and what command line they were started with.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

// Ids of the running processes whose executable file is named exeName (no
// folder; letter case ignored).
std::vector<DWORD> FindProcessesByExeName(const std::string& exeName);

// The executable file name (no folder) of the process that started pid, as
// a process snapshot records it; empty when pid or its parent isn't running.
std::string ParentExeName(DWORD pid);

// The command line a process was started with, read from its process
// parameters; empty when it can't be read, or isn't filled in yet by a
// process that has only just started. The handle needs
// PROCESS_QUERY_INFORMATION and PROCESS_VM_READ.
std::string ProcessCommandLine(HANDLE process);

}  // namespace testing_support
