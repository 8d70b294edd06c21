// Where a program group's name puts its folder: the one rule that the group
// page checks a typed name by and that the install makes the folder by.
#pragma once
#include <string>

// The name as the install uses it: "/" read as "\", and spaces, tabs, line
// ends and "\" cut from both ends.
std::string GroupNameAsUsed(const std::string& name);

// The group folder of name below the programs folder, resolved as the file
// calls resolve it ("..", ".", doubled separators, trailing dots and spaces
// of a component). Empty when the name as used is empty, climbs out of
// programs, resolves to programs itself, or the path doesn't fit a path
// buffer.
std::string GroupFolderOf(const std::string& programs, const std::string& name);
