// What the loader does from its start to its exit code: checks the payload
// appended to its own file, unpacks it into a private folder below the
// temporary folder (or into the folder of -extract, and stops there), runs
// setup.exe from that folder as if it had been unpacked by hand, waits for
// it, removes the folder and ends with setup.exe's exit code.
#pragma once
#include <windows.h>

namespace loader {

int RunLoader(HINSTANCE instance);

}  // namespace loader
