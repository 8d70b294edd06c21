// Plays the setup program's part in closing the product's instances: joins
// the product's instance list as it starts, waits until the test sets the
// event named by argument 1, closes the other instances and exits with 7,
// a code that only its normal end gives (the pass ending this process
// itself would give 0). Argument 2, when given, is the folder the products
// record into: the pass then waits for each request to be recorded.
#include <windows.h>

#include "base/product.h"
#include "close_request_wait.h"
#include "instances/close_instances.h"
#include "instances/instance_manager.h"
#include "platform/handles.h"

COXInstanceManager g_instances(product::kInstanceListName);

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    platform::KernelHandle go(OpenEventA(SYNCHRONIZE, FALSE, argv[1]));
    if (!go || WaitForSingleObject(go.get(), 30000) != WAIT_OBJECT_0) return 3;
    if (argc > 2) testing_support::AwaitCloseRequestsRecordedIn(argv[2]);
    CloseOtherInstances();
    return 7;
}
