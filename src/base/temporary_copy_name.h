// The file name the uninstaller gives its self-deleting copy.
#pragma once
#include <string>

// A name GetTempFileNameA makes with the prefix "uni": "uni", at least one
// character, ".tmp"; any letter case.
bool IsTemporaryCopyName(const std::string& name);
