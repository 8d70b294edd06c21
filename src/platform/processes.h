// Starting another program without waiting for it.
#pragma once
#include <string>

namespace platform {

// Starts commandLine (argument 0 included). application names the program
// file, or is null to let CreateProcessA take it from the command line's
// first word; currentFolder is the new process's current directory, or null
// for this process's own. No handles are inherited and the process is not
// waited for. False when it couldn't be started.
bool StartProcess(const char* application, const std::string& commandLine,
                  const char* currentFolder);

}  // namespace platform
