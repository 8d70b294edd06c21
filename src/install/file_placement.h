// Carrying out the install manifest against the install folder: plain,
// wildcard and renaming copies, 64-bit-only files, libraries the system may
// lack, folders, and the replacement of files in use.
#pragma once
#include <string>

// Reads the manifest at manifestPath line by line and acts on its
// "File Copy: ", "File Copy x64: " (only under WOW64), "File Copy ind: "
// (only when the system can't load the library) and "Make Dir: " entries,
// from g_setup.sourceDir into g_setup.installDir. Silent; no result.
void PlaceFiles(const std::string& manifestPath);

// Copies sourceFolder\name to destFolder\(newName or name), replacing a file
// in use through ".old"/".old2" or ".new" with restart operations. True when
// the file is at the destination (or needs no copy: same folder without a new
// name, or source and destination are one file). False when the source is
// missing or either path doesn't fit a path buffer.
bool CopyOneFile(const std::string& name, const std::string& sourceFolder,
                 const std::string& destFolder, const char* newName);

// Copies every file that matches pattern (which may begin with a subfolder)
// below sourceFolder to the same place below destFolder; stops at the first
// failed copy. Creates destFolder (and its parents) when something matches,
// but not the subfolder. Returns the number of files copied; 0 when the
// search path doesn't fit a path buffer.
int CopyMatching(const std::string& pattern, const std::string& destFolder,
                 const std::string& sourceFolder);

// Creates path and every missing folder above it; results are ignored. A
// path that doesn't fit a path buffer is left alone.
void CreateFolderChain(const std::string& path);

// The library probe of a "File Copy ind: " argument: true when the system
// folder holds no library of the name before any ">" (nor when the name has
// a folder part). Nothing of the library runs, and no other folder is
// looked at.
bool LibraryMissing(const std::string& argument);
