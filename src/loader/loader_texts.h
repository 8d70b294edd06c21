// What the loader tells people, and its exit codes.
#pragma once

namespace loader {

namespace texts {

// The caption of setup.exe's own windows.
constexpr const wchar_t kWindowCaption[] = L"Tavelon Setup";
constexpr const wchar_t kUnpacking[] = L"Unpacking Tavelon 6 Setup, please wait...";
// Formats for FormatText (UTF-8): the maker's web site; the folder and
// why; setup.exe's path and why.
constexpr const char kDamaged[] =
    "The download is damaged; please download it again from %s.\n\nNothing has been installed.";
constexpr const char kUnpackFailed[] = "Tavelon 6 Setup could not be unpacked into %s.\n\n%s";
constexpr const char kStartFailed[] = "Tavelon 6 Setup could not start %s.\n\n%s";

}  // namespace texts

namespace exitcodes {

// Unpacked into the folder of -extract.
constexpr int kExtracted = 0;
// The payload's size or SHA-256 differs from the trailer's, the file ends
// too early, or it holds no payload: nothing unpacked, nothing installed.
// (The Windows Installer's "this installation package could not be opened".)
constexpr int kDamagedDownload = 1620;
// The folder couldn't be made or written, or setup.exe couldn't be started.
constexpr int kFailure = 1603;

}  // namespace exitcodes

}  // namespace loader
