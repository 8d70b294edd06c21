// Removing the product's registry entries and giving image file types back
// their former application.
#pragma once
#include <windows.h>

#include <string>

// For an installation for all users (machineScope): the product and maker
// keys of every profile but those that register a person's own
// installation ("Path" in their product key), the document type, and the
// uninstall entry and application path under HKEY_LOCAL_MACHINE. For a
// person's own installation: its product key, maker key (when empty),
// uninstall entry and application path under HKEY_CURRENT_USER alone.
// Silent.
void RemoveProductKeys(bool machineScope = true);

// Deletes root\path with all its subkeys, depth first; a subkey that can't
// be deleted is stepped over. True when root\path itself was deleted.
bool DeleteKeyTree(HKEY root, const std::string& path);

// Deletes root\path (values included) only when it has no subkeys.
void DeleteKeyIfNoSubkeys(HKEY root, const std::string& path);

// Undoes the product's association of the image types. True when at least
// one association was changed or removed.
bool RestoreImageAssociations();
