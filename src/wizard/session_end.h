// The end of the Windows session while an install runs. Unanswered, Windows
// ends the process part-way through placing files or writing the registry.
// A window that shows the install asks Windows to wait, with a reason the
// person sees, and when the session ends all the same lets the install's
// thread finish first.
#pragma once
#include <windows.h>

// Handles WM_QUERYENDSESSION and WM_ENDSESSION for a dialog window whose
// install runs on installThread (null or invalid: no install runs, and the
// messages are left to the dialog's default). The query is refused while
// the install runs, with the shutdown blocked for a reason; the end waits
// for the install's thread. True when the message was handled; the dialog
// procedure then returns TRUE (its answer is in DWLP_MSGRESULT).
bool HandleSessionEnd(HWND window, UINT message, WPARAM wParam, HANDLE installThread);

// Lets the session end again once the install is over.
void AllowSessionEnd(HWND window);
