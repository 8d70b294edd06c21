// The first shell link object of a process costs much of what all the
// shortcuts cost: COM's first apartment, and under Wine the window system's
// driver that it loads. A warm-up on a thread of its own pays that while
// the files are placed, before the install makes its shortcuts.
#pragma once
#include "platform/handles.h"

class ShellWarmUp {
public:
    ShellWarmUp();
    // Waits a little for the thread; one that hangs is left to the end of
    // the process.
    ~ShellWarmUp();
    ShellWarmUp(const ShellWarmUp&) = delete;
    ShellWarmUp& operator=(const ShellWarmUp&) = delete;

private:
    platform::KernelHandle m_thread;
};
