// The process-wide objects of the program, defined in one place so that they
// are built in this order and destroyed in the reverse order: the instance
// list membership first (so the count always includes this process), then
// the application object, the setup state with its WOW64 probe, and the
// wizard's button captions.
#include "base/product.h"
#include "app/setup_app.h"
#include "base/setup_state.h"
#include "instances/instance_manager.h"
#include "wizard/setup_dlg.h"

COXInstanceManager g_instances(product::kInstanceListName);
CSetupApp theApp;
SetupState g_setup;
std::string nextButtonText;
std::string cancelButtonText;
