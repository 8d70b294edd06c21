// Administrator rights: whether this process holds them, and starting a
// program with them, which asks Windows for them (its consent prompt).
#pragma once
#include <windows.h>

#include <string>

#include "platform/handles.h"

namespace platform {

// Whether this process runs with administrator rights: its token is
// elevated, or (where Windows has no elevation, and for a token that can't
// say) it is a member of the Administrators group. A program declared
// asInvoker gets the person's filtered token: not elevated, even when the
// person is an administrator. (Wine gives every process an elevated token.)
bool HoldsAdminRights();

enum class ElevatedStart { kStarted, kDeclined, kFailed };

// Starts program with parameters (one command-line tail, quoted already)
// through the shell's "runas" verb: Windows asks for administrator rights
// first. kStarted with *process set to the new process; kDeclined when the
// person refused the prompt (ERROR_CANCELLED); kFailed for anything else.
// No window of this process owns the prompt when owner is null.
ElevatedStart StartElevated(const std::string& program, const std::string& parameters, HWND owner,
                            KernelHandle* process);

}  // namespace platform
