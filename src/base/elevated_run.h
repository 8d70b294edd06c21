// Handing a run to a run of this program with administrator rights: an
// install or removal for all users started by a person without them.
#pragma once
#include <windows.h>

#include <string>

#include "base/command_line.h"

// Whether this run must hand its work to an elevated run: it works for all
// users (machineScope), holds no administrator rights, and is not itself a
// run started elevated for someone ("-elevated").
bool ElevationNeeded(bool machineScope);

// The command-line tail of the elevated run: this run's arguments from
// position 1 on, each quoted as the run-time library reads it back, the
// "-log" pair with the log's full path, then "-elevated" and this
// process's id. The person's choices are exactly what the run gets.
std::string ElevatedRunParameters(const ArgList& args);

// Starts this program again elevated (Windows asks the person once) with
// ElevatedRunParameters, waits for it to end and returns its exit code.
// 1602 when the person declined the prompt; 1603 when it couldn't be
// started, and with -quiet without asking at all (nothing may wait for a
// person), the run log saying why. owner: the window over which Windows
// shows its prompt, or null.
int RunElevatedInstead(const ArgList& args, HWND owner);
