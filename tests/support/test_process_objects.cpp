// The process-wide objects the program's code expects, for the test
// programs. The instance list gets a name of its own so that a test process
// never counts as an instance of the product.
#include "base/setup_state.h"
#include "instances/instance_manager.h"
#include "wizard/setup_dlg.h"

COXInstanceManager g_instances("Orvane.Tavelon-QX.v4.test-process");
SetupState g_setup;
std::string nextButtonText;
std::string cancelButtonText;
