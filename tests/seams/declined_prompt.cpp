// The test build's seam for a person without administrator rights who
// declines Windows' prompt for them: linked into a variant of setup.exe
// before the program's code, both definitions take the place of the real
// ones. Nothing is started, as when the person presses No at the prompt.
#include <windows.h>

#include "platform/elevation.h"

namespace platform {

bool HoldsAdminRights() { return false; }

ElevatedStart StartElevated(const std::string&, const std::string&, HWND, KernelHandle*) {
    SetLastError(ERROR_CANCELLED);
    return ElevatedStart::kDeclined;
}

}  // namespace platform
