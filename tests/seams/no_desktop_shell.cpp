// The test build's seam for a computer without a desktop shell (Windows
// Server Core, a session without Explorer): linked into a variant of
// setup.exe before the program's code, this definition takes the place of
// the real look-up, so that no desktop shell ever answers. Wine always runs
// its desktop shell, which answers the real look-up.
#include "platform/desktop_shell.h"

namespace platform {

HRESULT DesktopShellObject(IShellDispatch2** shell) {
    *shell = nullptr;
    return REGDB_E_CLASSNOTREG;
}

}  // namespace platform
