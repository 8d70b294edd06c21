// What a shell link holds as its person sees it in its properties, read
// through the shell's link object, to tell a saved link that already says
// what a new one would.
#pragma once
#include <windows.h>
#include <shlobj.h>

// Whether the file at linkPath loads as a link whose target (as text and as
// the path of its item list), arguments, working folder, description, icon,
// window state and key are those that wanted holds. Any file that can't be
// read as a link, and any getter that fails on either side, counts as
// different.
bool LinkSettingsMatch(IShellLinkW* wanted, const wchar_t* linkPath);
