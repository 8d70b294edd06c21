// The language a run speaks in: chosen once at start-up, before the first
// text is shown, from "-lang", the installation's stored choice (the
// uninstaller and its temporary copy) and Windows' user interface language.
#pragma once
#include <string>

// requested: the code after "-lang", empty without one. fromInstallation:
// the installation's stored language comes before Windows' (the removal
// speaks what the install spoke). Sets the language of the texts and
// dialogs (framework/resource_language.h) and, for a language read right to
// left, mirrors the layout of every window the process makes. The run log
// says what was chosen and why.
void ChooseRunLanguage(const std::string& requested, bool fromInstallation);
