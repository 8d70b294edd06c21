// The shell of the person's desktop: the shell object of the desktop's own
// window, whose calls run in the shell's process, with the shell's rights.
#pragma once
#include <windows.h>
#include <shldisp.h>

namespace platform {

// The desktop window's shell object, reached through the list of shell
// windows (its desktop entry), the desktop's browser, its view and the
// view's background object. COM must be initialised on the calling thread
// (an apartment). S_OK with *shell set (the caller releases it); a failure
// code with *shell null when no desktop shell answers (none runs, as on
// Windows Server Core, or it isn't registered).
HRESULT DesktopShellObject(IShellDispatch2** shell);

}  // namespace platform
