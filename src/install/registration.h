// Registering the installed product with Windows.
#pragma once

// Writes the nine values (product key, application path, uninstall entry)
// under HKEY_LOCAL_MACHINE in their order; failures are passed over.
void RegisterProduct();
