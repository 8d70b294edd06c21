// How a program built without exceptions ends on a fault of the C++
// library (runtime_without_exceptions.cpp) or of a late-loaded function:
// with the failure code the program handed over at its start, after the
// clean-up it named. Nothing here knows the programs above it.
#pragma once

namespace platform {

// Called once at the very start of the process, before any code that can
// meet such a fault. cleanUp (may be null) runs first on a fault; it must
// not itself need the C++ library. Until then the code is 1.
void SetLibraryFaultExit(unsigned exitCode, void (*cleanUp)());

// Runs the clean-up, then ends the process with the code set.
[[noreturn]] void EndOnLibraryFault();

}  // namespace platform
