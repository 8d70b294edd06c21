// The growable array of 32-bit values.
#pragma once
#include <windows.h>

#include <vector>

using CDWordArray = std::vector<DWORD>;
