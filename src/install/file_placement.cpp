#include "install/file_placement.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/setup_state.h"
#include "install/file_replacement.h"
#include "install/install_location.h"
#include "log/install_log.h"
#include "platform/file_attributes.h"
#include "platform/handles.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/system_library.h"

using platform::FitsPathBuffer;
using platform::JoinPath;
using platform::PathExists;
using platform::WithSeparator;

namespace {

// Whether two paths name one file, however they are spelt (other separators,
// short names, "..").
bool SameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION info[2];
    const std::string* paths[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        // No access asked: a file held open without sharing can still be
        // identified.
        const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        platform::KernelHandle file(
            CreateFileA(paths[i]->c_str(), 0, shareAll, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file || !GetFileInformationByHandle(file.get(), &info[i])) return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
           info[0].nFileIndexLow == info[1].nFileIndexLow;
}

bool HasWildcard(const std::string& pattern) {
    return pattern.find_first_of("*?") != std::string::npos;
}

// False when the entry could not be placed: a rename or a plain name that
// isn't copied, a pattern whose walk ended at a failed copy, or a name that
// leaves the setup's or the install folder.
bool PlaceCopyEntry(const std::string& argument, SourceListing* listing) {
    std::string source;
    std::string target;
    if (SplitRename(argument, &source, &target))
        return CopyOneFile(source, g_setup.sourceDir, g_setup.installDir, target.c_str());
    bool failed = false;
    const int copied =
        CopyMatching(argument, g_setup.installDir, g_setup.sourceDir, &failed, listing);
    // A pattern may match nothing in a release; a plain name has to be there.
    return !failed && (copied > 0 || HasWildcard(argument));
}

bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates the one folder level; false when it isn't there afterwards (a
// missing parent, a name that leaves the install folder or doesn't fit).
bool MakeInstallSubfolder(const std::string& relative) {
    const std::string folder = platform::PathInsideFolder(g_setup.installDir, relative);
    if (folder.empty()) return false;
    CreateDirectoryA(folder.c_str(), nullptr);  // an existing folder is fine
    return platform::FolderExists(folder);
}

// "C:\" as a folder to join to is "C:".
std::string WithoutTrailingBackslashes(std::string folder) {
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

}  // namespace

namespace {

// The argument of a line that placement acts on, or null.
const char* PlacementArgument(const char* line) {
    for (const char* prefix :
         {logentry::kFileCopy, logentry::kFileCopyX64, logentry::kFileCopyInd, logentry::kMakeDir}) {
        const char* argument = EntryArgument(line, prefix);
        if (argument != nullptr) return argument;
    }
    return nullptr;
}

}  // namespace

int CountPlacementEntries(const std::string& manifestPath) {
    LogFile manifest(OpenLogForReading(manifestPath));
    if (!manifest) return 0;
    int count = 0;
    char line[kLogLineBufferSize];
    while (ReadLogLine(manifest.get(), line))
        if (PlacementArgument(line) != nullptr) ++count;
    return count;
}

void PlaceFiles(const std::string& manifestPath, InstallProgress* progress, int stepsBefore) {
    const bool wow64 = RunningOnWow64();
    LogFile manifest(OpenLogForReading(manifestPath));
    if (!manifest) {
        g_setup.installFailed = true;
        return;
    }
    // Each failed entry is passed over and placement goes on; the install
    // as a whole is marked failed, and so is a manifest without any entry
    // to place (empty, or not a manifest at all).
    int entries = 0;
    int failed = 0;
    SourceListing listing;
    char line[kLogLineBufferSize];
    while (ReadLogLine(manifest.get(), line)) {
        const char* argument = PlacementArgument(line);
        if (argument == nullptr) continue;
        if (progress != nullptr) progress->Step(stepsBefore + entries, argument);
        ++entries;
        bool placed = true;
        if (EntryArgument(line, logentry::kFileCopy) != nullptr) {
            placed = PlaceCopyEntry(argument, &listing);
        } else if (EntryArgument(line, logentry::kFileCopyX64) != nullptr) {
            if (wow64) placed = PlaceCopyEntry(argument, &listing);
        } else if (EntryArgument(line, logentry::kFileCopyInd) != nullptr) {
            if (LibraryMissing(argument)) placed = PlaceCopyEntry(argument, &listing);
        } else {
            placed = MakeInstallSubfolder(argument);
        }
        if (!placed) ++failed;
    }
    g_setup.entriesNotPlaced += failed;
    if (entries == 0 || failed > 0) g_setup.installFailed = true;
}

bool CopyOneFile(const std::string& name, const std::string& sourceFolder,
                 const std::string& destFolder, const char* newName) {
    // Both names are resolved first, and only paths that stay inside their
    // folders are used: a manifest can't reach elsewhere through "..", and
    // an empty target can't make the folder itself the destination.
    const std::string source = platform::PathInsideFolder(sourceFolder, name);
    const std::string destination =
        platform::PathInsideFolder(destFolder, newName != nullptr ? newName : name);
    if (source.empty() || destination.empty()) return false;
    const bool sameFolder =
        platform::EqualsNoCase(WithSeparator(sourceFolder), WithSeparator(destFolder));
    if (sameFolder && newName == nullptr) return true;

    // Most destinations don't exist yet, and a copy that may not overwrite
    // settles that case with a single look-up of the new name (Wine reads
    // the whole folder for each look-up of a name that isn't there). Every
    // other case fails here and is sorted out below.
    if (CopyFileA(source.c_str(), destination.c_str(), TRUE)) return true;

    const DWORD sourceAttributes = GetFileAttributesA(source.c_str());
    if (sourceAttributes == INVALID_FILE_ATTRIBUTES || IsFolder(sourceAttributes)) return false;
    const DWORD destAttributes = GetFileAttributesA(destination.c_str());
    if (destAttributes == INVALID_FILE_ATTRIBUTES) return CopyOver(source, destination);
    // A folder in the file's place holds someone's files: it is neither
    // deleted, moved aside nor scheduled for anything.
    if (IsFolder(destAttributes)) return false;

    // The folders may be spelt differently, or a rename may differ only in
    // letter case: deleting the destination would then delete the source.
    if (SameFile(source, destination)) return true;

    if (sameFolder) {
        // Renaming within the setup's own folder: a file that won't go stays.
        if (!DeleteFileA(destination.c_str())) return true;
        return CopyOver(source, destination);
    }

    // DeleteFileA refuses read-only files.
    platform::ClearReadOnlyAndHidden(destination);
    if (DeleteFileA(destination.c_str())) return CopyOver(source, destination);
    return ReplaceFileInUse(source, destination);
}

int CopyMatching(const std::string& pattern, const std::string& destFolder,
                 const std::string& sourceFolder, bool* failed, SourceListing* listing) {
    bool ignored = false;
    bool& walkFailed = failed != nullptr ? *failed : ignored;
    walkFailed = false;
    // The folder part of the pattern, resolved, has to stay inside the
    // source folder; the copies go to the same place below destFolder.
    std::string searchFolder;
    std::string mask;
    const std::string from = WithoutTrailingBackslashes(platform::FullPath(sourceFolder));
    const std::string to = WithoutTrailingBackslashes(platform::FullPath(destFolder));
    if (from.empty() || to.empty() ||
        !platform::SplitPatternInsideFolder(sourceFolder, pattern, &searchFolder, &mask) ||
        !platform::EqualsNoCase(searchFolder.substr(0, from.size()), from)) {
        walkFailed = true;
        return 0;
    }
    // The subfolder below destFolder is left to a "Make Dir: " entry.
    const std::string copyTo = to + searchFolder.substr(from.size());

    std::string listed;
    bool listedIsFolder = false;
    if (listing != nullptr && !HasWildcard(mask) &&
        listing->Find(searchFolder, mask, &listed, &listedIsFolder)) {
        if (!PathExists(destFolder)) CreateFolderChain(destFolder);
        if (listedIsFolder) return 0;
        if (!CopyOneFile(listed, searchFolder, copyTo, nullptr)) {
            walkFailed = true;
            return 0;
        }
        return 1;
    }

    WIN32_FIND_DATAA found;
    platform::FindHandle search(FindFirstFileA((searchFolder + '\\' + mask).c_str(), &found));
    if (!search) return 0;

    if (!PathExists(destFolder)) CreateFolderChain(destFolder);

    int copied = 0;
    do {
        // Folders that match (".", ".." and real ones) are passed over; the
        // walk goes on with the files after them.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (!CopyOneFile(found.cFileName, searchFolder, copyTo, nullptr)) {
            walkFailed = true;
            break;
        }
        ++copied;
    } while (FindNextFileA(search.get(), &found));
    return copied;
}

void CreateFolderChain(const std::string& path) {
    if (!FitsPathBuffer(path)) return;
    // Leading backslashes stay: trimming them would turn \\server\share\dir
    // or \dir into folders relative to the current directory.
    std::string chain = path;
    for (char& c : chain)
        if (c == '/') c = '\\';
    const size_t first = chain.find_first_not_of(" \t\r\n");
    const size_t last = chain.find_last_not_of(" \t\r\n\\");
    chain = (first == std::string::npos || last == std::string::npos || last < first)
                ? std::string()
                : chain.substr(first, last - first + 1);

    // Every call may fail (an existing folder, a drive, a share); ignored.
    for (size_t slash = chain.find('\\', 1); slash != std::string::npos;
         slash = chain.find('\\', slash + 1))
        CreateDirectoryA(chain.substr(0, slash).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
}

bool LibraryMissing(const std::string& argument) {
    // Only the system folder is asked, and nothing is run: a library of that
    // name beside the setup program, in the current or the temporary folder
    // is neither found nor started.
    return !platform::SystemHasLibrary(LibraryName(argument));
}
