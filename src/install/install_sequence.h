// The installation itself, once every choice is settled in g_setup.
#pragma once
#include "base/install_progress.h"

// Clean-up of a previous installation (its shortcuts, the files "File Del: "
// names and those its release placed that this one no longer has), the
// install log (before anything is placed), placement, the program group and
// shortcuts, registration, the prepared settings file.
// Always 0; each failed step is passed over. g_setup.installFailed is set
// when an entry of the manifest could not be placed or a line of the
// install log could not be written. When placement leaves no uninstaller
// file (TavUnInst.exe) in the install folder, no shortcut is made and
// nothing is registered, and the install counts as failed.
int RunInstallSequence();

// The same, reporting each step into progress as it starts.
int RunInstallSequence(InstallProgress& progress);
