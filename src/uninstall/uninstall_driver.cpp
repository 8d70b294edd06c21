#include "uninstall/uninstall_driver.h"

// Not yet built: the copy can't be started, nothing is removed.
void StartUninstall() {}
void RunUninstall(const std::string&) {}
