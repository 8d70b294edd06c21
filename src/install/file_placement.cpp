#include "install/file_placement.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "base/setup_state.h"
#include "install/file_replacement.h"
#include "install/install_location.h"
#include "install/placement_workers.h"
#include "log/install_log.h"
#include "platform/file_attributes.h"
#include "platform/handles.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/run_log.h"
#include "platform/system_calls.h"
#include "platform/system_library.h"
#include "platform/wide_text.h"

using platform::FitsPathBuffer;
using platform::JoinPath;
using platform::PathExists;
using platform::WithSeparator;

namespace {

// GetTempFileNameA's folder may be at most MAX_PATH - 14 characters long.
constexpr size_t kMaxTempFolderChars = MAX_PATH - 14;

bool LogFailure(const char* why, const std::string& path, DWORD error) {
    runlog::Writef("  FAILED %s: %s (%s)", path.c_str(), why, runlog::ErrorText(error).c_str());
    return false;
}

// A copy onto a free name; a cut-short copy is deleted.
bool CopyFresh(const std::string& source, const std::string& destination) {
    if (!CopyOver(source, destination)) return LogFailure("not copied", destination, GetLastError());
    runlog::Writef("  copied %s to %s", source.c_str(), destination.c_str());
    return true;
}

// Replaces an existing file through a complete copy beside it. False when
// that can't be done: *copyFailed then says whether the copy failed (the
// file and its attributes stay as they were) or the file couldn't be
// replaced (in use; read-only and hidden are cleared, as for any file
// placement replaces).
bool ReplaceExisting(const std::string& source, const std::string& destination, DWORD attributes,
                     bool* copyFailed) {
    *copyFailed = false;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) platform::ClearReadOnlyAndHidden(destination);
    // GetTempFileNameW needs room for its name in the folder's path; in a
    // folder too deep for that the file is deleted and copied as before.
    if (!StagedReplacementActive() && platform::ParentFolder(destination).size() > kMaxTempFolderChars) {
        if (!DeleteFileW(platform::Wide(destination).c_str())) return false;
        *copyFailed = !CopyOver(source, destination);
        return !*copyFailed;
    }
    if (ReplaceComplete(source, destination, copyFailed)) return true;
    if (*copyFailed) {
        const DWORD error = GetLastError();
        SetFileAttributesW(platform::Wide(destination).c_str(), attributes);
        SetLastError(error);
    }
    return false;
}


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
            CreateFileW(platform::Wide(*paths[i]).c_str(), 0, shareAll, nullptr, OPEN_EXISTING, 0,
                        nullptr));
        if (!file || !GetFileInformationByHandle(file.get(), &info[i])) return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
           info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// Whether two files hold the same bytes; false as well when either can't be
// read.
bool SameContent(const std::string& a, const std::string& b) {
    const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    platform::KernelHandle files[2];
    const std::string* paths[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        files[i].reset(CreateFileW(platform::Wide(*paths[i]).c_str(), GENERIC_READ, shareAll, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!files[i]) return false;
    }
    constexpr DWORD kChunk = 64 * 1024;
    std::unique_ptr<char[]> buffer(new char[2 * kChunk]);
    for (;;) {
        DWORD read[2] = {0, 0};
        for (int i = 0; i < 2; ++i)
            if (!ReadFile(files[i].get(), buffer.get() + i * kChunk, kChunk, &read[i], nullptr)) return false;
        if (read[0] != read[1] || memcmp(buffer.get(), buffer.get() + kChunk, read[0]) != 0) return false;
        if (read[0] == 0) return true;
    }
}

// The attributes a copy takes from its source, and a repair has to see.
constexpr DWORD kCopiedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Whether the installed file is what a copy of the source would make: the
// same size, time, attributes and bytes. Only a file whose size and time
// agree is read: an upgraded file differs in its time, and is copied
// without being compared.
bool AlreadyInPlace(const std::string& source, const ListedFile& from, const std::string& destination,
                    const ListedFile& to) {
    return from.size == to.size && CompareFileTime(&from.written, &to.written) == 0 &&
           ((from.attributes ^ to.attributes) & kCopiedAttributes) == 0 && SameContent(source, destination);
}

ULONGLONG FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !GetFileAttributesExW(platform::Wide(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool HasWildcard(const std::string& pattern) {
    return pattern.find_first_of("*?") != std::string::npos;
}

// False when the entry could not be placed: a rename or a plain name that
// isn't copied, a pattern whose walk ended at a failed copy, or a name that
// leaves the setup's or the install folder.
bool PlaceCopyEntry(const std::string& argument, SourceListing* listing, SourceListing* installed) {
    std::string source;
    std::string target;
    if (SplitRename(argument, &source, &target)) {
        if (!CopyOneFile(source, g_setup.sourceDir, g_setup.installDir, target.c_str())) return false;
        g_setup.placedBytes += FileSize(platform::PathInsideFolder(g_setup.installDir, target));
        return true;
    }
    bool failed = false;
    const int copied =
        CopyMatching(argument, g_setup.installDir, g_setup.sourceDir, &failed, listing, installed);
    // A pattern may match nothing in a release; a plain name has to be there.
    if (failed || copied > 0) return !failed;
    if (HasWildcard(argument)) {
        runlog::Write("  nothing matches the pattern");
        return true;
    }
    runlog::Writef("  FAILED %s: not found in %s", argument.c_str(), g_setup.sourceDir.c_str());
    return false;
}

bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates the one folder level; false when it isn't there afterwards (a
// missing parent, a name that leaves the install folder or doesn't fit).
bool MakeInstallSubfolder(const std::string& relative) {
    const std::string folder = platform::PathInsideFolder(g_setup.installDir, relative);
    if (folder.empty()) {
        runlog::Write("  FAILED: the folder would lie outside the install folder");
        return false;
    }
    const bool made = CreateDirectoryW(platform::Wide(folder).c_str(), nullptr) != FALSE;  // an existing folder is fine
    const DWORD error = GetLastError();
    if (!platform::FolderExists(folder))
        return LogFailure("folder not made", folder, error);
    runlog::Writef(made ? "  made folder %s" : "  folder %s exists", folder.c_str());
    return true;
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

namespace {

bool PlaceOneFile(const std::string& name, const std::string& sourceFolder, const std::string& destFolder,
                  const char* newName, const ListedFile* from, SourceListing* installed);

// The walk through the manifest that PlaceFiles is on.
struct Walk {
    // Copies files on worker threads; null when placement does all its
    // work itself.
    PlacementWorkers* workers = nullptr;
    SourceListing* installed = nullptr;
    int entry = 0;                // the entry being placed, counted from 0
    std::set<int> failedEntries;  // those that weren't placed
    // Folders resolved, and a folder seen to exist: every entry names the
    // same few, and each look-up costs a call into the file system.
    std::vector<platform::ResolvedFolder> resolvedFolders;
    std::string existingFolder;
};
Walk* g_walk = nullptr;

// A manifest of many folders keeps the latest of them.
constexpr size_t kFoldersKept = 32;

// The folder resolved once for the walk; null outside one. Used at once:
// a later call may move it.
const platform::ResolvedFolder* WalkFolder(const std::string& folder) {
    if (g_walk == nullptr) return nullptr;
    for (const platform::ResolvedFolder& known : g_walk->resolvedFolders)
        if (known.folder() == folder) return &known;
    std::vector<platform::ResolvedFolder>& folders = g_walk->resolvedFolders;
    if (folders.size() == kFoldersKept) folders.erase(folders.begin());
    folders.emplace_back(folder);
    return &folders.back();
}

std::string PathBelow(const std::string& folder, const std::string& name) {
    const platform::ResolvedFolder* resolved = WalkFolder(folder);
    return resolved != nullptr ? resolved->PathInside(name) : platform::PathInsideFolder(folder, name);
}

bool SplitPatternBelow(const std::string& folder, const std::string& pattern, std::string* searchFolder,
                       std::string* mask) {
    const platform::ResolvedFolder* resolved = WalkFolder(folder);
    return resolved != nullptr ? resolved->SplitPattern(pattern, searchFolder, mask)
                               : platform::SplitPatternInsideFolder(folder, pattern, searchFolder, mask);
}

std::string FullFolderPath(const std::string& folder) {
    const platform::ResolvedFolder* resolved = WalkFolder(folder);
    return resolved != nullptr ? resolved->full() : platform::FullPath(folder);
}

// Makes folder and those above it when it doesn't exist.
void EnsureFolder(const std::string& folder) {
    if (g_walk != nullptr && g_walk->existingFolder == folder) return;
    if (!PathExists(folder)) CreateFolderChain(folder);
    if (g_walk != nullptr && platform::FolderExists(folder)) g_walk->existingFolder = folder;
}

// Waits for the copies queued so far and deals with those that failed as
// placement does without workers: a failed replacement leaves the old file
// and fails its entry; a file that couldn't be renamed over (in use), or
// copied onto a name that was free, is placed again by this thread, which
// finds out why.
void SettleQueuedCopies() {
    PlacementWorkers* workers = g_walk->workers;
    const std::vector<PlacementWorkers::Failure> failures = workers->Finish();
    g_walk->workers = nullptr;
    for (const PlacementWorkers::Failure& failure : failures) {
        const PlacementWorkers::Job& job = failure.job;
        const bool placed =
            failure.copyFailed
                ? LogFailure("not copied; the old file stays", job.destination, failure.error)
                : PlaceOneFile(job.name, job.sourceFolder, job.destFolder, nullptr, &job.from, g_walk->installed);
        if (placed) continue;
        g_setup.placedBytes -= job.from.size;
        runlog::Write("  entry FAILED: passed over, the install goes on");
        g_walk->failedEntries.insert(job.entry);
    }
    g_walk->workers = workers;
}

bool EndsWith(const std::string& text, const char* suffix) {
    const size_t length = strlen(suffix);
    return text.size() >= length && platform::EqualsNoCase(text.substr(text.size() - length), suffix);
}

// Whether a copy onto destination, made now, could meet one still queued:
// onto the same name, onto a side name that the replacement of a queued
// file in use takes (".old", ".old2", ".new"), or through a short (8.3)
// name, which may stand for any of them. Those queued come first then, as
// they come first in the manifest.
bool MeetsQueuedCopy(PlacementWorkers& workers, const std::string& destination) {
    if (workers.Queued(destination)) return true;
    if (destination.find('~') != std::string::npos) return workers.AnyQueued();
    for (const char* side : {".old", ".old2", ".new"})
        if (EndsWith(destination, side) && workers.Queued(destination.substr(0, destination.size() - strlen(side))))
            return true;
    return false;
}

}  // namespace

int CountPlacementEntries(const std::string& manifestPath) {
    LogReader manifest(OpenLogForReading(manifestPath));
    if (!manifest) return 0;
    int count = 0;
    char line[kLogLineBufferSize];
    while (ReadLogLine(manifest.get(), line))
        if (PlacementArgument(line) != nullptr) ++count;
    return count;
}

void PlaceFiles(const std::string& manifestPath, InstallProgress* progress, int stepsBefore) {
    const bool wow64 = RunningOnWow64();
    LogReader manifest(OpenLogForReading(manifestPath));
    if (!manifest) {
        runlog::Writef("the manifest %s can't be read (%s)", manifestPath.c_str(),
                       runlog::ErrorText(GetLastError()).c_str());
        g_setup.installFailed = true;
        return;
    }
    // Each failed entry is passed over and placement goes on; the install
    // as a whole is marked failed, and so is a manifest without any entry
    // to place (empty, or not a manifest at all).
    int entries = 0;
    SourceListing listing;
    // What the install folder held before: a file already there is replaced,
    // or left when it holds the same bytes, without looking it up by name.
    SourceListing installed;
    Walk walk;
    walk.installed = &installed;
    // Files are copied on workers: those that exist are replaced through
    // staging names of their own, the others copied onto their names. Not
    // while a run log is kept, whose lines follow the manifest's order.
    std::unique_ptr<PlacementWorkers> workers;
    if (StagedReplacementActive() && !runlog::Active()) {
        workers.reset(new PlacementWorkers(StagedReplacementName()));
        if (workers->Usable()) walk.workers = workers.get();
    }
    Walk* const outerWalk = g_walk;
    g_walk = &walk;
    char line[kLogLineBufferSize];
    while (ReadLogLine(manifest.get(), line)) {
        const char* argument = PlacementArgument(line);
        if (argument == nullptr) continue;
        if (progress != nullptr) progress->Step(stepsBefore + entries, argument);
        walk.entry = entries;
        ++entries;
        runlog::Writef("entry \"%s\"", line);
        bool placed = true;
        if (EntryArgument(line, logentry::kFileCopy) != nullptr) {
            placed = PlaceCopyEntry(argument, &listing, &installed);
        } else if (EntryArgument(line, logentry::kFileCopyX64) != nullptr) {
            if (wow64)
                placed = PlaceCopyEntry(argument, &listing, &installed);
            else
                runlog::Write("  skipped: 32-bit Windows");
        } else if (EntryArgument(line, logentry::kFileCopyInd) != nullptr) {
            if (LibraryMissing(argument))
                placed = PlaceCopyEntry(argument, &listing, &installed);
            else
                runlog::Write("  skipped: the system folder holds this library");
        } else {
            // A file still being copied under that name comes first, and so
            // do copies into a folder made now: placed in the manifest's
            // order they found it missing.
            if (walk.workers != nullptr) {
                const std::string folder = PathBelow(g_setup.installDir, argument);
                if (walk.workers->Queued(folder) || (walk.workers->AnyQueued() && !platform::FolderExists(folder)))
                    SettleQueuedCopies();
            }
            placed = MakeInstallSubfolder(argument);
        }
        if (!placed) {
            runlog::Write("  entry FAILED: passed over, the install goes on");
            walk.failedEntries.insert(walk.entry);
        }
    }
    if (walk.workers != nullptr) SettleQueuedCopies();
    g_walk = outerWalk;
    if (entries == 0) runlog::Write("the manifest holds no entry to place");
    const int failed = static_cast<int>(walk.failedEntries.size());
    g_setup.entriesNotPlaced += failed;
    if (entries == 0 || failed > 0) g_setup.installFailed = true;
}

namespace {

// CopyOneFile; with what a search reported of the source (from) and the
// listing of the install folder as it was (installed), an existing
// destination is replaced, or left as it is when it holds the same bytes,
// without the look-ups that find out it exists.
bool PlaceOneFile(const std::string& name, const std::string& sourceFolder, const std::string& destFolder,
                  const char* newName, const ListedFile* from, SourceListing* installed) {
    // Both names are resolved first, and only paths that stay inside their
    // folders are used: a manifest can't reach elsewhere through "..", and
    // an empty target can't make the folder itself the destination.
    const std::string source = PathBelow(sourceFolder, name);
    const std::string destination = PathBelow(destFolder, newName != nullptr ? newName : name);
    if (source.empty() || destination.empty()) {
        runlog::Writef("  FAILED %s: the name leaves its folder or names the folder itself",
                       newName != nullptr ? newName : name.c_str());
        return false;
    }
    const bool sameFolder =
        platform::EqualsNoCase(WithSeparator(sourceFolder), WithSeparator(destFolder));
    if (sameFolder && newName == nullptr) return true;
    // A second entry for a file waits for the first one's copy.
    PlacementWorkers* const workers = g_walk != nullptr ? g_walk->workers : nullptr;
    if (workers != nullptr && MeetsQueuedCopy(*workers, destination)) SettleQueuedCopies();

    // Queues the copy on a worker, but not for a short (8.3) name, which
    // may name a file queued under its long one: left to this thread.
    const auto queued = [&](bool fresh) {
        return workers != nullptr && destination.find('~') == std::string::npos &&
               workers->Submit(PlacementWorkers::Job{source, destination, name, sourceFolder, destFolder, *from,
                                                     g_walk->entry, fresh});
    };

    ListedFile to;
    const size_t slash = destination.find_last_of('\\');
    const bool lookable = from != nullptr && installed != nullptr && !sameFolder && slash != std::string::npos;
    const bool listed = lookable && installed->Look(destination.substr(0, slash), destination.substr(slash + 1), &to);
    if (listed && !to.isFolder && !(to.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (AlreadyInPlace(source, *from, destination, to)) {
            runlog::Writef("  %s holds the same bytes already", destination.c_str());
            return true;
        }
        // A read-only or hidden file loses those bits before it is replaced
        // and gets them back when the copy fails: left to this thread.
        if (!(to.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) && queued(false)) return true;
        bool copyFailed = false;
        if (ReplaceExisting(source, destination, to.attributes, &copyFailed)) {
            runlog::Writef("  replaced %s", destination.c_str());
            return true;
        }
        if (copyFailed) return LogFailure("not copied; the old file stays", destination, GetLastError());
        // In use, or gone since it was listed: sorted out below.
    }
    // A name the listing doesn't hold is free but for files made since: a
    // worker copies onto it, and one taken meanwhile comes back to this
    // thread.
    if (lookable && !listed && queued(true)) return true;

    // Most destinations don't exist yet, and a copy that may not overwrite
    // settles that case with a single look-up of the new name (Wine reads
    // the whole folder for each look-up of a name that isn't there). Every
    // other case fails here and is sorted out below.
    if (platform::Calls().copyFile(platform::Wide(source).c_str(), platform::Wide(destination).c_str(),
                                   TRUE)) {
        runlog::Writef("  copied %s to %s", source.c_str(), destination.c_str());
        return true;
    }
    const DWORD freshError = GetLastError();

    const DWORD sourceAttributes = GetFileAttributesW(platform::Wide(source).c_str());
    if (sourceAttributes == INVALID_FILE_ATTRIBUTES || IsFolder(sourceAttributes))
        return LogFailure("source missing or a folder", source, freshError);
    const DWORD destAttributes = GetFileAttributesW(platform::Wide(destination).c_str());
    if (destAttributes == INVALID_FILE_ATTRIBUTES) return CopyFresh(source, destination);
    // A folder in the file's place holds someone's files: it is neither
    // deleted, moved aside nor scheduled for anything.
    if (IsFolder(destAttributes))
        return LogFailure("a folder is in its place", destination, ERROR_ACCESS_DENIED);
    if (freshError != ERROR_FILE_EXISTS && freshError != ERROR_ALREADY_EXISTS) {
        // The name was free and the copy failed part-way (a full disk): what
        // it wrote is no file of anyone's. CopyOver removes it.
        return CopyFresh(source, destination);
    }

    // The folders may be spelt differently, or a rename may differ only in
    // letter case: deleting the destination would then delete the source.
    if (SameFile(source, destination)) {
        runlog::Writef("  skipped %s: it is the source itself", destination.c_str());
        return true;
    }

    if (sameFolder) {
        // Renaming within the setup's own folder: a file that won't go stays.
        if (!DeleteFileW(platform::Wide(destination).c_str())) {
            runlog::Writef("  skipped %s: it can't be deleted", destination.c_str());
            return true;
        }
        return CopyFresh(source, destination);
    }

    // The old file is replaced only by a complete copy, moved over it. A
    // read-only or hidden file loses those bits first (a read-only file
    // can't be replaced); they come back when the copy fails.
    bool copyFailed = false;
    if (ReplaceExisting(source, destination, destAttributes, &copyFailed)) {
        runlog::Writef("  replaced %s", destination.c_str());
        return true;
    }
    if (copyFailed) return LogFailure("not copied; the old file stays", destination, GetLastError());
    // The restart carries out its operations in the order they were
    // registered: those of queued copies that come back here register
    // theirs first, as in the manifest's order.
    if (workers != nullptr) SettleQueuedCopies();
    const InUseReplacement how = ReplaceFileInUse(source, destination);
    if (!Placed(how)) return LogFailure("not replaced", destination, GetLastError());
    return true;
}

}  // namespace

bool CopyOneFile(const std::string& name, const std::string& sourceFolder,
                 const std::string& destFolder, const char* newName) {
    return PlaceOneFile(name, sourceFolder, destFolder, newName, nullptr, nullptr);
}

int CopyMatching(const std::string& pattern, const std::string& destFolder,
                 const std::string& sourceFolder, bool* failed, SourceListing* listing,
                 SourceListing* installed) {
    bool ignored = false;
    bool& walkFailed = failed != nullptr ? *failed : ignored;
    walkFailed = false;
    // The folder part of the pattern, resolved, has to stay inside the
    // source folder; the copies go to the same place below destFolder.
    std::string searchFolder;
    std::string mask;
    const std::string from = WithoutTrailingBackslashes(FullFolderPath(sourceFolder));
    const std::string to = WithoutTrailingBackslashes(FullFolderPath(destFolder));
    if (from.empty() || to.empty() ||
        !SplitPatternBelow(sourceFolder, pattern, &searchFolder, &mask) ||
        !platform::EqualsNoCase(searchFolder.substr(0, from.size()), from)) {
        walkFailed = true;
        return 0;
    }
    // The subfolder below destFolder is left to a "Make Dir: " entry.
    const std::string copyTo = to + searchFolder.substr(from.size());

    ListedFile listed;
    if (listing != nullptr && !HasWildcard(mask) && listing->Look(searchFolder, mask, &listed)) {
        EnsureFolder(destFolder);
        if (listed.isFolder) return 0;
        if (!PlaceOneFile(listed.name, searchFolder, copyTo, nullptr, &listed, installed)) {
            walkFailed = true;
            return 0;
        }
        g_setup.placedBytes += listed.size;
        return 1;
    }

    WIN32_FIND_DATAW found;
    platform::FindHandle search(FindFirstFileW(platform::Wide(searchFolder + '\\' + mask).c_str(), &found));
    if (!search) return 0;

    if (!PathExists(destFolder)) CreateFolderChain(destFolder);

    int copied = 0;
    do {
        // Folders that match (".", ".." and real ones) are passed over; the
        // walk goes on with the files after them.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const ListedFile from{platform::Narrow(found.cFileName), false, found.dwFileAttributes,
                              (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow,
                              found.ftLastWriteTime};
        // A failed copy fails the entry; the walk goes on, as it does while
        // copies queued on the workers have yet to report.
        if (!PlaceOneFile(from.name, searchFolder, copyTo, nullptr, &from, installed)) {
            walkFailed = true;
            continue;
        }
        g_setup.placedBytes += (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        ++copied;
    } while (FindNextFileW(search.get(), &found));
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
        CreateDirectoryW(platform::Wide(chain.substr(0, slash)).c_str(), nullptr);
    CreateDirectoryW(platform::Wide(path).c_str(), nullptr);
}

bool LibraryMissing(const std::string& argument) {
    // Only the system folder is asked, and nothing is run: a library of that
    // name beside the setup program, in the current or the temporary folder
    // is neither found nor started.
    return !platform::SystemHasLibrary(LibraryName(argument));
}
