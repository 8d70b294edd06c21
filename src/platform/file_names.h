// Names that Windows doesn't take as the plain file names they look like.
#pragma once
#include <string>

namespace platform {

// Whether part (one component of a path, UTF-8) names a device wherever it
// stands in a path: CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9 (also with the
// superscript digits ¹ ² ³), CONIN$ or CONOUT$, in any letter case, with or
// without an extension, spaces before the extension included ("nul .txt").
// Such a name opens the device, not a file in the folder.
bool IsDeviceName(const std::string& part);

// The form in which two names that differ only in letter case (in any
// script) are equal, as Windows' file systems compare names: upper case.
std::wstring NameCaseKey(const std::wstring& name);

}  // namespace platform
