// The two kinds of message box.
#pragma once
#include <windows.h>

#include <string>

// The system box: no owner window, the caption given.
int SystemMessageBox(const std::string& text, const std::string& caption, UINT style);

// The framework box: the application title as caption, the main window (the
// wizard while it runs) as owner, and, when style names no icon, the
// exclamation icon for OK and OK/Cancel boxes and the question icon for
// Yes/No and Yes/No/Cancel boxes.
int AppMessageBox(const std::string& text, UINT style);

// The style AppMessageBox passes on for a caller's style.
UINT AppMessageBoxStyle(UINT style);
