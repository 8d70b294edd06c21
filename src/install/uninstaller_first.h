// The uninstaller placed before the rest of an install, so that an install
// stopped at almost any point (killed, the power lost) leaves the program
// that removes it.
#pragma once
#include <string>

// Copies the uninstaller into g_setup.installDir as the first copy entry
// of the manifest at manifestPath that places it there (a plain name or a
// rename onto its name, by the rules placement applies: "File Copy x64: "
// only under WOW64, "File Copy ind: " only when the system lacks the
// library) would copy it; nothing when no such entry applies. Changes
// nothing of what placement then does with that entry: finding the same
// bytes in place it leaves them, and counts the entry as placed; an entry
// before it that places another file under that name replaces it, as in
// the manifest's order. A copy that fails here is passed over: the entry
// tries again in its turn and counts the outcome. Returns whether the
// uninstaller is in place afterwards.
bool PlaceUninstallerFirst(const std::string& manifestPath);
