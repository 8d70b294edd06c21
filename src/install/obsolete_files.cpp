#include "install/obsolete_files.h"

#include <windows.h>

#include <set>

#include "base/product.h"
#include "log/install_log.h"
#include "platform/deferred_ops.h"
#include "platform/file_attributes.h"
#include "platform/handles.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/reparse_points.h"
#include "platform/run_log.h"
#include "platform/wide_text.h"

namespace {

// What an install places: the file entries but "File Del: ".
const char* const kPlacedKinds[] = {logentry::kFileCopy, logentry::kFileCopyX64,
                                    logentry::kFileCopyInd, logentry::kFileOverwrite};
// What the new log's removal will delete: every file entry.
const char* const kRemovedKinds[] = {logentry::kFileCopy, logentry::kFileCopyX64,
                                     logentry::kFileCopyInd, logentry::kFileOverwrite,
                                     logentry::kFileDel};

// A full path as the file system compares it.
std::wstring Key(const std::string& path) {
    std::wstring key;
    return platform::CaseFoldedName(path, &key) ? key : platform::Wide(path);
}

// The files a removal name stands for below installDir: a single name as
// it resolves (whether or not it is there), a pattern's matches as the
// folder holds them now (files only, no links). Names that leave the folder
// stand for nothing.
void AddNamedFiles(const std::string& name, const platform::ResolvedFolder& installDir,
                   std::vector<std::string>* out) {
    std::string searchFolder;
    std::string mask;
    if (!installDir.SplitPattern(name, &searchFolder, &mask)) return;
    if (mask.find_first_of("*?") == std::string::npos) {
        const std::string path = installDir.PathInside(name);
        if (!path.empty()) out->push_back(path);
        return;
    }
    WIN32_FIND_DATAW found;
    platform::FindHandle find(FindFirstFileW(platform::Wide(searchFolder + '\\' + mask).c_str(), &found));
    if (!find) return;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const std::string path = searchFolder + '\\' + platform::Narrow(found.cFileName);
        if (platform::FitsPathBuffer(path) && platform::IsInsideFolder(path, installDir.folder()))
            out->push_back(path);
    } while (FindNextFileW(find.get(), &found));
}

struct LoggedNames {
    std::vector<std::string> files;
    std::vector<std::string> folders;  // of "Make Dir: " entries, in file order
};

template <size_t N>
LoggedNames ReadNames(const std::string& logPath, const char* const (&kinds)[N],
                      const platform::ResolvedFolder& installDir) {
    LoggedNames names;
    LogReader log = OpenLogForReading(logPath);
    if (!log) return names;
    char line[kLogLineBufferSize];
    while (ReadLogLine(log.get(), line)) {
        if (const char* sub = EntryArgument(line, logentry::kMakeDir)) {
            const std::string folder = installDir.PathInside(sub);
            if (!folder.empty()) names.folders.push_back(folder);
            continue;
        }
        for (const char* kind : kinds) {
            if (EntryArgument(line, kind) == nullptr) continue;
            const std::string name = RemovalName(line, kind);
            if (!name.empty()) AddNamedFiles(name, installDir, &names.files);
        }
    }
    return names;
}

struct Obsolete {
    std::string installDir;  // full, without a trailing backslash
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

Obsolete FindObsolete(const std::string& oldLogPath, const std::string& manifestPath,
                      const std::string& installDir) {
    Obsolete obsolete;
    obsolete.installDir = platform::FullPath(installDir);
    while (!obsolete.installDir.empty() && obsolete.installDir.back() == '\\') obsolete.installDir.pop_back();
    if (obsolete.installDir.empty()) return obsolete;
    const platform::ResolvedFolder folder(installDir);
    const LoggedNames old = ReadNames(oldLogPath, kPlacedKinds, folder);
    const LoggedNames kept = ReadNames(manifestPath, kRemovedKinds, folder);

    // The uninstaller removes the installation and deletes itself; the log
    // is replaced, not deleted.
    std::set<std::wstring> keep = {Key(obsolete.installDir + product::kUninstallerSuffix),
                                   Key(obsolete.installDir + product::kLogSuffix)};
    for (const std::string& file : kept.files) keep.insert(Key(file));
    for (const std::string& file : old.files)
        if (keep.insert(Key(file)).second) obsolete.files.push_back(file);

    std::set<std::wstring> keptFolders;
    for (const std::string& folder : kept.folders) keptFolders.insert(Key(folder));
    for (const std::string& folder : old.folders)
        if (keptFolders.insert(Key(folder)).second) obsolete.folders.push_back(folder);
    return obsolete;
}

std::string Relative(const Obsolete& obsolete, const std::string& path) {
    return path.substr(obsolete.installDir.size() + 1);
}

// A plain file reached without a link or junction below the install folder.
bool DeletableFile(const Obsolete& obsolete, const std::string& path) {
    const DWORD attributes = GetFileAttributesW(platform::Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
           !platform::LinkBelow(obsolete.installDir, path);
}

}  // namespace

std::vector<std::string> RemoveObsoleteFiles(const std::string& oldLogPath,
                                             const std::string& manifestPath,
                                             const std::string& installDir) {
    std::vector<std::string> carried;
    const Obsolete obsolete = FindObsolete(oldLogPath, manifestPath, installDir);
    for (const std::string& path : obsolete.files) {
        if (!DeletableFile(obsolete, path)) continue;
        platform::ClearReadOnlyAndHidden(path);
        if (DeleteFileW(platform::Wide(path).c_str())) {
            runlog::Writef("deleted %s: the release no longer has it", path.c_str());
            continue;
        }
        runlog::Writef("NOT deleted %s, which the release no longer has (%s)", path.c_str(),
                       runlog::ErrorText(GetLastError()).c_str());
        // Held open: the next start of Windows deletes it. Should even that
        // fail, the new log names it, so that the removal tries again.
        if (!DeleteAtRestart(path)) carried.push_back(logentry::kFileOverwrite + Relative(obsolete, path));
    }
    // Inner folders come after outer ones in a manifest: the other way
    // round, each finds its subfolders gone.
    for (auto folder = obsolete.folders.rbegin(); folder != obsolete.folders.rend(); ++folder) {
        if (!platform::FolderExists(*folder) || platform::LinkBelow(obsolete.installDir, *folder)) continue;
        if (RemoveDirectoryW(platform::Wide(*folder).c_str()))
            runlog::Writef("removed folder %s: the release no longer has it", folder->c_str());
        else
            carried.push_back(logentry::kMakeDir + Relative(obsolete, *folder));
    }
    return carried;
}

std::vector<std::string> ObsoleteFiles(const std::string& oldLogPath, const std::string& manifestPath,
                                       const std::string& installDir) {
    std::vector<std::string> names;
    const Obsolete obsolete = FindObsolete(oldLogPath, manifestPath, installDir);
    for (const std::string& path : obsolete.files)
        if (DeletableFile(obsolete, path)) names.push_back(Relative(obsolete, path));
    return names;
}
