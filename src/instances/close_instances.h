// Asks every other listed process to close and ends it.
#pragma once
#include <windows.h>

// The close request's wParam, set apart from an ordinary close (0).
constexpr WPARAM CLOSE_BY_SETUP = 1001;

// For each id of the list except this process: WM_CLOSE with 1001 to its
// window, 10 ms, then termination with exit code 0.
void CloseOtherInstances();
