/*
 * Turns a staging folder into a release folder. The staging tree is read once into nested
 * StagedFolder records whose paths are all relative to the staging folder; the checks, the copying
 * and the manifest lines all work from that record. Files are copied under their staged names, and
 * a rename exists only as a manifest entry. BuildRelease makes its checks before it writes
 * anything, then copies the tree, adds the setup program under its two names and writes the
 * manifest last.
 */
#include "release_builder.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "base/product.h"
#include "log/install_log.h"
#include "platform/handles.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "release_files.h"
#include "resolved_path.h"
#include "platform/wide_text.h"

namespace reltool {

namespace {

using platform::EqualsNoCase;
using platform::JoinPath;
using Renames = std::vector<std::pair<std::string, std::string>>;

const char kSetupName[] = "setup.exe";
// Leaves out the suffix's first character, so that the rest can be joined to a folder as a bare
// file name.
const char* const kUninstallerName = product::kUninstallerSuffix + 1;

// Names that differ only in case fall back to an exact comparison, so the order never depends on
// how the file system listed them.
bool LessNoCase(const std::string& a, const std::string& b) {
    const std::string la = platform::LowerAscii(a), lb = platform::LowerAscii(b);
    return la != lb ? la < lb : a < b;
}

std::string Relative(const std::string& folder, const char* name) {
    return folder.empty() ? std::string(name) : folder + "\\" + name;
}

// Fills folder, whose path is already set, and calls itself for each subfolder. One subfolder that
// can't be listed fails the whole read, so a partial tree never passes for a complete one.
bool ReadFolder(const std::string& root, StagedFolder* folder) {
    WIN32_FIND_DATAW found;
    const std::string base = folder->path.empty() ? root : JoinPath(root, folder->path);
    platform::FindHandle search(FindFirstFileW(platform::Wide(JoinPath(base, "*")).c_str(), &found));
    if (!search) return false;
    do {
        const std::string name = platform::Narrow(found.cFileName);
        if (name == "." || name == "..") continue;
        const std::string path = Relative(folder->path, name.c_str());
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            folder->folders.push_back(StagedFolder{path, {}, {}});
            // The reference to back() stays good during this call, because the call adds only to
            // the new folder's own lists, not to the one that holds it.
            if (!ReadFolder(root, &folder->folders.back())) return false;
        } else {
            folder->files.push_back(path);
        }
    } while (FindNextFileW(search.get(), &found));
    std::sort(folder->files.begin(), folder->files.end(), LessNoCase);
    std::sort(folder->folders.begin(), folder->folders.end(),
              [](const StagedFolder& a, const StagedFolder& b) { return LessNoCase(a.path, b.path); });
    return true;
}

// The new name of a staged file, or null when it keeps its own.
const std::string* RenameOf(const Renames& renames, const std::string& file) {
    for (const auto& rename : renames)
        if (EqualsNoCase(rename.first, file)) return &rename.second;
    return nullptr;
}

// Backslashes only, as the manifest writes folders.
std::string ManifestPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The folder, below the install folder, that a rename's new name lies in.
std::string TargetFolder(const std::string& name) {
    // "sub\inner\x.dll" gives "sub\inner"; a bare "x.dll" gives "", which is also the path of the
    // tree's top folder, so the two compare equal.
    const std::string path = ManifestPath(name);
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string RenameLine(const std::pair<std::string, std::string>& rename) {
    return logentry::kFileCopy + rename.first + " > " + rename.second;
}

bool HoldsFolder(const StagedFolder& folder, const std::string& path) {
    if (EqualsNoCase(folder.path, path)) return true;
    for (const StagedFolder& sub : folder.folders)
        if (HoldsFolder(sub, path)) return true;
    return false;
}

// Appends the entries for one folder and, through recursion, for all below it. With sub\a and
// sub\inner\b staged, the top folder yields: Make Dir sub, File Copy sub\a, Make Dir sub\inner,
// File Copy sub\inner\b, Make Dir sub. The caller must have written the entry that makes the
// folder itself.
void AddFolderLines(const StagedFolder& folder, const Renames& renames, std::vector<std::string>* lines) {
    // Finds the files that ManifestLines has already placed as required ones. An exact comparison
    // is enough, since both build the line from the same spelling in the tree.
    const auto contains = [lines](const std::string& line) {
        return std::find(lines->begin(), lines->end(), line) != lines->end();
    };
    for (const std::string& file : folder.files) {
        const std::string line = logentry::kFileCopy + file;
        if (RenameOf(renames, file) == nullptr && !contains(line)) lines->push_back(line);
    }
    // A rename goes where its new name's folder is made, wherever its file
    // lies in the staging folder.
    for (const auto& rename : renames)
        if (EqualsNoCase(TargetFolder(rename.second), folder.path)) lines->push_back(RenameLine(rename));
    for (const StagedFolder& sub : folder.folders) {
        // This entry has to precede the recursion, whose copies and renames go into the folder.
        lines->push_back(logentry::kMakeDir + sub.path);
        AddFolderLines(sub, renames, lines);
        // Removal tries each folder once, in file order: the folder's entry
        // again after its subfolders', when they are gone.
        if (!sub.folders.empty()) lines->push_back(logentry::kMakeDir + sub.path);
    }
}

bool IsEmptyOrMissingFolder(const std::string& path) {
    if (!platform::PathExists(path)) return true;
    WIN32_FIND_DATAW found;
    platform::FindHandle search(FindFirstFileW(platform::Wide(JoinPath(path, "*")).c_str(), &found));
    // A plain file at this path, or a folder that can't be listed, counts as not empty, so the
    // build refuses it.
    if (!search) return false;
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) return false;
    } while (FindNextFileW(search.get(), &found));
    return true;
}

// Since the paths in the tree are relative to its top, from and to stay the same at every depth.
// It stops at the first failure and leaves what it has copied so far.
bool CopyTree(const StagedFolder& folder, const std::string& from, const std::string& to, std::string* problem) {
    for (const std::string& file : folder.files)
        if (!CopyFileW(platform::Wide(JoinPath(from, file)).c_str(), platform::Wide(JoinPath(to, file)).c_str(),
                       FALSE)) {
            *problem = "can't copy " + file + " into the release folder";
            return false;
        }
    for (const StagedFolder& sub : folder.folders) {
        // Fails for a folder that already exists, so the target must start out empty, which
        // BuildRelease checks.
        if (!CreateDirectoryW(platform::Wide(JoinPath(to, sub.path)).c_str(), nullptr)) {
            *problem = "can't make the folder " + sub.path + " in the release folder";
            return false;
        }
        if (!CopyTree(sub, from, to, problem)) return false;
    }
    return true;
}

void CollectFiles(const StagedFolder& folder, std::vector<std::string>* files) {
    files->insert(files->end(), folder.files.begin(), folder.files.end());
    for (const StagedFolder& sub : folder.folders) CollectFiles(sub, files);
}

// What the staging folder and the renames must satisfy before anything is
// written.
bool CheckStaging(const StagedFolder& tree, const Renames& renames, std::string* problem) {
    // Only the top folder is searched, because the builder writes these names only there; a file
    // such as sub\setup.exe is allowed.
    for (const char* reserved : {kSetupName, kUninstallerName, product::kLogName})
        for (const std::string& file : tree.files)
            if (EqualsNoCase(file, reserved)) {
                *problem = "the staging folder holds " + file + ", which the builder writes itself";
                return false;
            }
    std::vector<std::string> files;
    CollectFiles(tree, &files);
    for (const auto& rename : renames)
        if (std::none_of(files.begin(), files.end(),
                         [&](const std::string& file) { return EqualsNoCase(file, rename.first); })) {
            *problem = "the staging folder has no file " + rename.first + " to rename";
            return false;
        }
    // A required file counts by the name it gets in the install folder: a file renamed to it
    // satisfies the test, and a file of that name that is renamed away does not.
    for (const char* required : kRequiredFiles) {
        // The uninstaller is made from the setup program, and a staged one was refused above.
        if (EqualsNoCase(required, kUninstallerName)) continue;
        const bool placed = std::any_of(files.begin(), files.end(), [&](const std::string& file) {
            const std::string* name = RenameOf(renames, file);
            return EqualsNoCase(name != nullptr ? ManifestPath(*name) : file, required);
        });
        if (!placed) {
            *problem = std::string("the staging folder has no ") + required +
                       " (nor a file renamed to it), and the program relies on it";
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadStagingTree(const std::string& staging, StagedFolder* tree) {
    *tree = StagedFolder();
    return ReadFolder(staging, tree);
}

std::vector<std::string> ManifestLines(const StagedFolder& tree, const Renames& renames,
                                       const std::vector<std::string>& deletions) {
    std::vector<std::string> lines;
    for (const char* required : kRequiredFiles) {
        if (EqualsNoCase(required, kUninstallerName)) {
            lines.push_back(logentry::kFileCopy + std::string(kUninstallerName));
            continue;
        }
        // Only the top folder's files move to the front. A required file in a subfolder, or one
        // supplied by a rename, waits for AddFolderLines, which puts it after its folder's entry.
        for (const std::string& file : tree.files)
            if (EqualsNoCase(file, required) && RenameOf(renames, file) == nullptr)
                lines.push_back(logentry::kFileCopy + file);
    }
    AddFolderLines(tree, renames, &lines);
    // Into a folder that isn't staged: the check tells that no entry makes it.
    for (const auto& rename : renames)
        if (!HoldsFolder(tree, TargetFolder(rename.second))) lines.push_back(RenameLine(rename));
    for (const std::string& name : deletions) lines.push_back(logentry::kFileDel + name);
    return lines;
}

bool BuildRelease(const BuildRequest& request, std::string* problem) {
    Renames renames;
    // Both names get backslashes here, because the tree's paths have them and a source written
    // "sub/a" would otherwise match no staged file.
    for (const auto& rename : request.renames)
        renames.emplace_back(ManifestPath(rename.first), ManifestPath(rename.second));

    StagedFolder tree;
    if (!ReadStagingTree(request.staging, &tree)) {
        *problem = "there is no staging folder " + request.staging;
        return false;
    }
    if (!CheckStaging(tree, renames, problem)) return false;
    if (!platform::PathExists(request.setupProgram)) {
        *problem = "there is no setup program " + request.setupProgram;
        return false;
    }
    // Resolving first lets relative paths and ".." be compared. The test goes both ways: neither
    // folder may hold the other, and a release path that can't be resolved gets the same message.
    const std::string staging = ResolvedPath(request.staging);
    const std::string release = ResolvedPath(request.release);
    if (release.empty() || platform::IsFolderOrInside(release, staging) ||
        platform::IsInsideFolder(staging, release)) {
        *problem = "the release folder must lie apart from the staging folder";
        return false;
    }
    // Besides protecting existing files, this keeps the manifest lines from being appended to an
    // older manifest.
    if (!IsEmptyOrMissingFolder(release)) {
        *problem = "the release folder " + release + " is not empty";
        return false;
    }

    // The result is ignored because the call also fails when an empty folder is already there; the
    // test after it decides. Only the last folder of the path is made, so its parent must exist.
    CreateDirectoryW(platform::Wide(release).c_str(), nullptr);
    if (!platform::FolderExists(release)) {
        *problem = "can't make the release folder " + release;
        return false;
    }
    if (!CopyTree(tree, staging, release, problem)) return false;
    for (const char* name : {kSetupName, kUninstallerName})
        if (!CopyFileW(platform::Wide(request.setupProgram).c_str(), platform::Wide(JoinPath(release, name)).c_str(),
                       FALSE)) {
            *problem = std::string("can't copy the setup program to ") + name;
            return false;
        }
    // Written after all copies have succeeded, so a build that stopped in one of them leaves no
    // manifest behind.
    const std::string manifest = JoinPath(release, product::kLogName);
    for (const std::string& line : ManifestLines(tree, renames, request.deletions)) AppendLogLine(manifest, line);
    return true;
}

}  // namespace reltool
