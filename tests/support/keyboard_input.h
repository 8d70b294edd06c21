// Key presses made through the system's input path, as a keyboard makes
// them (SendInput): they reach whatever window has the keyboard focus in the
// foreground window, and pass through its message loop and dialog manager
// as a person's keys do. Nothing is sent to a particular control.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>

namespace testing_support {

// Presses the keys in order and releases them in the reverse order:
// {VK_RETURN}, or a chord such as {VK_MENU, 'N'} for Alt+N.
bool PressKeys(std::initializer_list<WORD> keys);

// Types text character by character (letters, digits, space and the
// punctuation of the keyboard layout), with Shift where a character needs it.
bool TypeText(const std::string& text);

}  // namespace testing_support
