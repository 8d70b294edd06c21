// A shortcut file read from its bytes, as the shell link format lays them
// out, without the shell. A re-install compares its unchanged shortcuts this
// way, so that a silent one never loads the window, COM and shell libraries
// for them (under Wine their start-up alone costs a large part of the run).
#pragma once
#include <string>

// Whether the file at linkPath is a shortcut to target (a plain full path)
// with that working folder (empty: none), no arguments, description, icon
// or key, shown in a normal window: what the program's own shortcuts say.
// Its target must agree in all the forms the file gives it (its item list
// and its volume and path record). False for any other file and for
// anything in it that this reading doesn't follow (environment strings, a
// network target, other flags and data blocks): the shell's link object
// decides those.
bool LinkFileSays(const std::wstring& linkPath, const std::wstring& target,
                  const std::wstring& workingFolder);
