// The installation itself, once every choice is settled in g_setup.
#pragma once

// Clean-up of a previous installation, placement, the install log, the
// program group and shortcuts, registration, the prepared settings file.
// Always 0.
int RunInstallSequence();
