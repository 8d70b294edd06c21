// Starting other programs.
#pragma once
#include <string>

#include "platform/handles.h"

namespace platform {

// Starts commandLine (argument 0 included) with this process's environment,
// and doesn't wait for it. program names the executable, or is null to take
// it from the command line; folder is the new process's current folder, or
// null for this process's own. No handle is handed down unless
// inheritHandles is set: then every handle this process made inheritable
// goes to the new process under the same value. Returns the new process, or
// no handle when it couldn't be started.
KernelHandle StartProcess(const char* program, const std::string& commandLine,
                          const char* folder = nullptr, bool inheritHandles = false);

// Whether process (opened with at least PROCESS_QUERY_LIMITED_INFORMATION)
// runs as the same user as this process: the users of their tokens are
// one. False when either token can't be read (another user's process, to
// which this one has no access).
bool RunsAsThisUser(HANDLE process);

}  // namespace platform
