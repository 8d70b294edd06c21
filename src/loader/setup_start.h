// Running the unpacked setup.exe as if it had been unpacked by hand.
#pragma once
#include <windows.h>

#include <string>

namespace loader {

// Starts folder\setup.exe with arguments after its quoted path, folder as
// its current folder and the environment variable "sfxname" set to bundle
// (the loader's own path, so that setup takes a Tavlo6.ini from beside
// it), waits for it to end and gives its exit code. False with error when
// it can't be started.
bool RunUnpackedSetup(const std::wstring& folder, const std::wstring& arguments, const std::wstring& bundle,
                      DWORD* exitCode, DWORD* error);

}  // namespace loader
