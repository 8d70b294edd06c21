// The loader's command line: the few switches it acts on itself, and the
// rest handed on to setup.exe as it was typed.
#pragma once
#include <string>
#include <vector>

namespace loader {

struct LoaderOptions {
    bool silent = false;         // -s, -quiet or -passive: no message box
    bool passive = false;        // -passive: the progress window only
    bool quiet = false;          // -s, -quiet without -passive: no window at all
    std::wstring logPath;        // -log FILE, full; empty without
    bool extract = false;        // -extract DIR
    std::wstring extractFolder;  // its folder, full
    // The code after the first "-lang" (any case; "-log" and its file are
    // passed over, as setup.exe passes them over); empty without one.
    std::string languageCode;
    // The arguments after the program's name, for setup.exe's command line:
    // verbatim, but for a relative -log or -instdir value, which is made
    // full from the loader's current folder (setup.exe runs in another).
    std::wstring setupArguments;
};

// setup.exe's arguments: options.setupArguments, led by "-lang CODE" (the
// language the loader chose) unless the person's own "-lang" names one and
// is passed on. (In front: a "-log" left without its file at the end would
// take whatever followed it as the file.)
std::wstring SetupArguments(const LoaderOptions& options, const std::string& languageCode);

// One argument of a command line, as the C run-time splits it: its value
// and where its text lies in the line.
struct Argument {
    std::wstring value;
    size_t begin = 0;
    size_t end = 0;
};

// The arguments after the program's name.
std::vector<Argument> SplitArguments(const std::wstring& commandLine);

// currentFolder: where relative names are taken from.
LoaderOptions ReadLoaderCommandLine(const std::wstring& commandLine, const std::wstring& currentFolder);

// path made full from folder (as GetFullPathNameW does it from the current
// folder); path itself when it already is.
std::wstring FullPathFrom(const std::wstring& folder, const std::wstring& path);

// An argument that the C run-time reads back as text.
std::wstring QuoteArgument(const std::wstring& text);

}  // namespace loader
