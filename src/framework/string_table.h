// Texts of the program's string table, by id.
#pragma once
#include <windows.h>

#include <string>

// The string with that id from ResourceModule(); empty when there is none.
std::string LoadResString(UINT id);

// The application title, string 57344.
constexpr UINT kAppTitleId = 57344;
