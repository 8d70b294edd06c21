// A fault of the C++ library ends the loader with its failure code.
#include <windows.h>

#include "loader/loader_exit_codes.h"
#include "platform/library_fault.h"

namespace platform {

void EndOnLibraryFault() { ExitProcess(loader::kExitUnpackFailed); }

}  // namespace platform
