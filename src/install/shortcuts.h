// Shortcut files made through the shell's link object and recorded in the
// install log.
#pragma once
#include <windows.h>

#include <string>

// Saves a link at linkPath to target (one pair of surrounding double quotes
// dropped), with workingFolder when not null, and on success appends
// "Shell Link: " + linkPath to the install log. Returns the HRESULT that
// decided the outcome. Skips (E_INVALIDARG, nothing logged) a target over
// 511 or a link path over 259 characters.
HRESULT CreateShellLink(const std::string& target, const std::string& linkPath,
                        const char* workingFolder);

// The four program group shortcuts, in their order: main program, help,
// read-me, uninstaller.
void CreateGroupShortcuts(const std::string& groupFolder);

// The main-program shortcut "Tavelon 6.lnk" in folder (desktop or startup).
void CreateMainProgramShortcut(const std::string& folder);
