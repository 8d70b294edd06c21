// Carrying out the install manifest against the install folder: plain,
// wildcard and renaming copies, 64-bit-only files, libraries the system may
// lack, folders, and the replacement of files in use.
#pragma once
#include <string>

#include "base/install_progress.h"
#include "install/source_listing.h"

// Reads the manifest at manifestPath line by line and acts on its
// "File Copy: ", "File Copy x64: " (only under WOW64), "File Copy ind: "
// (only when the system can't load the library) and "Make Dir: " entries,
// from g_setup.sourceDir into g_setup.installDir. Silent: an entry that
// can't be placed is passed over, and g_setup.installFailed is set. So it is
// when the manifest can't be opened or holds no entry of those kinds. Each
// entry of those kinds (whether it applies here or not) is one step of
// progress, reported before it is carried out and numbered on from
// stepsBefore; each failed one adds 1 to g_setup.entriesNotPlaced.
void PlaceFiles(const std::string& manifestPath, InstallProgress* progress = nullptr,
                int stepsBefore = 0);

// The number of entries PlaceFiles acts on in the manifest, whether they
// apply on this system or not; 0 when it can't be read.
int CountPlacementEntries(const std::string& manifestPath);

// Copies sourceFolder\name to destFolder\(newName or name), replacing a file
// in use through ".old"/".old2" or ".new" with restart operations. Both
// names are resolved first (platform/path_containment.h) and the copy acts
// on the resolved paths. True when the file is at the destination (or needs
// no copy: same folder without a new name, or source and destination are
// one file). False when either name leaves its folder or names the folder
// itself, the source is missing or a folder, the destination is a folder
// (left as it is), or either path doesn't fit a path buffer.
bool CopyOneFile(const std::string& name, const std::string& sourceFolder,
                 const std::string& destFolder, const char* newName);

// Copies every file that matches pattern (which may begin with a subfolder,
// separated by "\" or "/") below sourceFolder to the same place below
// destFolder. Folders that match are passed over; a failed copy fails the
// walk, which goes on with the other matches. Creates destFolder (and its
// parents) when something matches, but not the subfolder. Returns the
// number of files copied.
// *failed, when given, is set when a copy of the walk failed, or
// when nothing was searched because the pattern's folder part leaves
// sourceFolder or the search path doesn't fit a path buffer. With a
// listing, a plain name (no wildcard) is looked up there rather than
// searched for; what the search would report is copied either way.
// With installed, the listing of the destination folders as they were, a
// file already there is replaced without being looked up by name, or left
// as it is when it has the source's size, time, attributes and bytes.
int CopyMatching(const std::string& pattern, const std::string& destFolder,
                 const std::string& sourceFolder, bool* failed = nullptr,
                 SourceListing* listing = nullptr, SourceListing* installed = nullptr);

// Creates path and every missing folder above it; results are ignored. A
// path that doesn't fit a path buffer is left alone.
void CreateFolderChain(const std::string& path);

// The library probe of a "File Copy ind: " argument: true when the system
// folder holds no library of the name before any ">" (nor when the name has
// a folder part). Nothing of the library runs, and no other folder is
// looked at.
bool LibraryMissing(const std::string& argument);
