// The test build's seam for a desktop shell that never answers: linked into
// a variant of setup.exe before the program's code, the look-up waits for
// good, as a call into a hung shell would.
#include "platform/desktop_shell.h"

namespace platform {

HRESULT DesktopShellObject(IShellDispatch2** shell) {
    *shell = nullptr;
    Sleep(INFINITE);
    return E_FAIL;
}

}  // namespace platform
