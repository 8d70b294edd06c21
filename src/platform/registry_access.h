// Registry values as UTF-8 strings (stored as UTF-16), in the process's default (32-bit) view.
#pragma once
#include <windows.h>

#include <string>

// The value's text (at most 259 characters), or empty when the key can't be
// opened, the value is missing, or the value with its NUL exceeds 260 bytes.
// A value of exactly 260 bytes without a NUL is cut to 259 characters. An
// empty value name reads the key's default value.
std::string ReadRegString(HKEY root, const std::string& subkey, const std::string& valueName);

// Creates the key path as needed and stores data as REG_SZ with its NUL.
// A null value name writes the default value. False on any failure.
bool WriteRegString(HKEY root, const std::string& subkey, const char* valueName,
                    const std::string& data);

// Creates the key path as needed and stores data as REG_DWORD. False on any
// failure.
bool WriteRegDword(HKEY root, const std::string& subkey, const char* valueName, DWORD data);

// Opens root\subkey with the access asked for into key; the system's result.
LONG OpenRegKey(HKEY root, const std::string& subkey, REGSAM access, HKEY* key);

// The name of root's subkey at index; false past the last one (or on error).
bool EnumRegSubkey(HKEY root, DWORD index, std::string* name);

// The string value name of an open key (at most 511 characters; a longer
// or unterminated value is cut there); empty when missing.
std::string QueryRegText(HKEY key, const std::string& name);

// "HKLM", "HKCU", "HKU", "HKCR" for the predefined keys, else "key": how the
// run log names a registry root.
const char* RootName(HKEY root);
