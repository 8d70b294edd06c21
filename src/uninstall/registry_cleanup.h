// Removing the product's registry entries and giving image file types back
// their former application.
#pragma once
#include <windows.h>

#include <string>

// The product and maker keys of every profile, the document type, the
// uninstall entry and the application path. Silent.
void RemoveProductKeys();

// Deletes root\path with all its subkeys, depth first; a subkey that can't
// be deleted is stepped over. True when root\path itself was deleted.
bool DeleteKeyTree(HKEY root, const std::string& path);

// Deletes root\path (values included) only when it has no subkeys.
void DeleteKeyIfNoSubkeys(HKEY root, const std::string& path);

// Undoes the product's association of the image types. True when at least
// one association was changed or removed.
bool RestoreImageAssociations();
