// The small window of an install without questions: the wait text, the
// progress bar and the item being placed; no button, and nothing to close.
#pragma once
#include "wizard/install_thread.h"

// Shows the window centred on the screen, runs work on a thread of its own
// while the window shows its progress, and returns once the work has
// returned and the window has gone.
void RunWithProgressWindow(InstallWork work);
