// The loader's reading of its command line. The loader acts on -s, -passive,
// -log FILE and -extract DIR; everything but -extract and its folder goes on
// to setup.exe as it was typed.
#pragma once
#include <string>

namespace loader {

struct LoaderArgs {
    bool silent = false;    // -s (any case, anywhere): no message, no window
    bool passive = false;   // -passive (any case, anywhere): no message, a progress window
    std::wstring logFile;   // after -log (any case), as given; its pair hides it from the rest
    bool extract = false;   // -extract (any case) with a folder after it
    std::wstring extractFolder;
    // The arguments for setup.exe: the loader's own after its program name,
    // byte for byte, but for the values of -log and -instdir, which are made
    // full from the loader's current folder (setup.exe runs in another one).
    std::wstring setupArguments;
};

// Reads commandLine (GetCommandLineW: the program name first), splitting
// arguments as the C run-time library does, which is how setup.exe splits
// them. fullPath makes a value full from the current folder ("" when it
// can't); relative values of -log and -instdir are replaced by its result,
// quoted.
LoaderArgs ReadLoaderArgs(const std::wstring& commandLine,
                          std::wstring (*fullPath)(const std::wstring& path));

// The full path of path from the current folder (GetFullPathNameW); empty
// when there is none.
std::wstring FullPathFromCurrentFolder(const std::wstring& path);

// text quoted as one argument for the C run-time library's splitting.
std::wstring QuoteArgument(const std::wstring& text);

}  // namespace loader
