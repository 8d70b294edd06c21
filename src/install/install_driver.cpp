#include "install/install_driver.h"

// Not yet built: reports the run as abandoned, nothing installed.
int RunInstall() { return 1; }
