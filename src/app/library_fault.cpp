// A fault of the C++ library ends setup with the installer's failure code.
#include <windows.h>

#include "base/exit_codes.h"
#include "platform/library_fault.h"

namespace platform {

void EndOnLibraryFault() { ExitProcess(exitcode::kFailure); }

}  // namespace platform
