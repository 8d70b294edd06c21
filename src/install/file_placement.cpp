#include "install/file_placement.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/setup_state.h"
#include "install/file_replacement.h"
#include "install/install_location.h"
#include "log/install_log.h"
#include "platform/file_attributes.h"
#include "platform/handles.h"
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

void PlaceCopyEntry(const std::string& argument) {
    std::string source;
    std::string target;
    if (SplitRename(argument, &source, &target))
        CopyOneFile(source, g_setup.sourceDir, g_setup.installDir, target.c_str());
    else
        CopyMatching(argument, g_setup.installDir, g_setup.sourceDir);
    // A failed copy is passed over: placement goes on with the next line.
}

void MakeInstallSubfolder(const std::string& relative) {
    std::string folder = JoinPath(g_setup.installDir, relative);
    // Only the last level: a missing parent makes this fail, ignored.
    if (FitsPathBuffer(folder)) CreateDirectoryA(folder.c_str(), nullptr);
}

}  // namespace

void PlaceFiles(const std::string& manifestPath) {
    const bool wow64 = RunningOnWow64();
    LogFile manifest(OpenLogForReading(manifestPath));
    if (!manifest) return;
    char line[kLogLineBufferSize];
    while (ReadLogLine(manifest.get(), line)) {
        const char* argument;
        if ((argument = EntryArgument(line, logentry::kFileCopy)) != nullptr) {
            PlaceCopyEntry(argument);
        } else if ((argument = EntryArgument(line, logentry::kFileCopyX64)) != nullptr) {
            if (wow64) PlaceCopyEntry(argument);
        } else if ((argument = EntryArgument(line, logentry::kFileCopyInd)) != nullptr) {
            if (LibraryMissing(argument)) PlaceCopyEntry(argument);
        } else if ((argument = EntryArgument(line, logentry::kMakeDir)) != nullptr) {
            MakeInstallSubfolder(argument);
        }
    }
}

bool CopyOneFile(const std::string& name, const std::string& sourceFolder,
                 const std::string& destFolder, const char* newName) {
    const std::string from = WithSeparator(sourceFolder);
    const std::string to = WithSeparator(destFolder);
    const bool sameFolder = platform::EqualsNoCase(from, to);
    if (sameFolder && newName == nullptr) return true;

    const std::string source = from + name;
    if (!FitsPathBuffer(source) || !PathExists(source)) return false;
    const std::string destination = to + (newName != nullptr ? newName : name.c_str());
    if (!FitsPathBuffer(destination)) return false;
    if (!PathExists(destination)) return CopyOver(source, destination);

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
                 const std::string& sourceFolder) {
    const std::string searchPath = WithSeparator(sourceFolder) + pattern;
    if (!FitsPathBuffer(searchPath)) return 0;
    WIN32_FIND_DATAA found;
    platform::FindHandle search(FindFirstFileA(searchPath.c_str(), &found));
    if (!search) return 0;

    if (!PathExists(destFolder)) CreateFolderChain(destFolder);

    std::string copyFrom = sourceFolder;
    std::string copyTo = destFolder;
    std::string subfolder;
    if (SplitPatternFolder(pattern, &subfolder)) {
        // The subfolder below destFolder is left to a "Make Dir: " entry.
        copyFrom = searchPath.substr(0, searchPath.rfind('\\'));
        copyTo = JoinPath(destFolder, subfolder);
    }

    int copied = 0;
    do {
        if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0) continue;
        if (!CopyOneFile(found.cFileName, copyFrom, copyTo, nullptr)) break;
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
