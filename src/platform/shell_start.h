// Starting a program, or opening a web address, as the person whose desktop
// this is: the desktop's shell does it in its own process, so what starts
// gets the shell's rights, not this program's (which may be an
// administrator's, or SYSTEM's), and the shell as its parent.
#pragma once
#include <windows.h>

#include <string>

namespace platform {

enum class ShellStart {
    kStarted,  // the shell took the request
    kNoShell,  // no desktop shell answered in time: nothing started
    kRefused,  // the shell answered but refused the request
};

// How long a shell may take to answer before it counts as none.
constexpr DWORD kShellAnswerWait = 10000;

// Opens file (a program's path or an address) through the desktop shell,
// with folder as the current folder of what starts (none when empty). The
// shell is called on a thread of its own, waited for at most waitMs: a
// shell that doesn't answer can't hold this program, and the thread is
// left to end on its own.
ShellStart StartThroughDesktopShell(const std::string& file, const std::string& folder,
                                    DWORD waitMs = kShellAnswerWait);

// Whether a desktop shell answers within waitMs (nothing is started).
bool DesktopShellAnswers(DWORD waitMs = kShellAnswerWait);

}  // namespace platform
