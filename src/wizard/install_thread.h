// Running the install work off a window's thread, so that the window keeps
// painting and answering while the work runs. The work reports its steps to
// the window through the messages below, and the window learns of its end
// by the last of them.
#pragma once
#include <windows.h>

#include "base/install_progress.h"
#include "platform/handles.h"

// The install, run on its own thread; its failures are its own to report
// (g_setup.installFailed). It reports its steps into the progress given.
using InstallWork = void (*)(InstallProgress&);

// Sent from the install's thread, which waits until the window has taken
// them in: wParam is the number of steps (begin) or of steps done (step),
// lParam the step's item as const char* (step), valid during the call.
constexpr UINT kInstallBeginMessage = WM_APP + 1;
constexpr UINT kInstallStepMessage = WM_APP + 2;
// Posted once the work has returned and the thread is about to end.
constexpr UINT kInstallEndMessage = WM_APP + 3;

// Starts work on a thread of its own, with COM initialised there for the
// shortcuts, reporting to window. When no thread can be made the work runs
// here and now, and the end message is still posted. The handle of the
// thread (null in that case) is the caller's to wait for once the end
// message has come.
platform::KernelHandle StartInstallThread(HWND window, InstallWork work);
