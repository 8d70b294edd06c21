#include "instances/close_instances.h"

// Not yet built.
void CloseOtherInstances() {}
