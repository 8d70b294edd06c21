// Assembling a release folder from a staging folder of product files: the
// files themselves, setup.exe with its copy TavUnInst.exe, and the install
// manifest TavUnInst.log that places them.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace reltool {

struct BuildRequest {
    std::string staging;       // the product's files, as the install folder should hold them
    std::string release;       // made here; must be missing or empty
    std::string setupProgram;  // the built setup program
    // A file of the staging folder (relative path) and the name it gets in
    // the install folder: "File Copy: file > name".
    std::vector<std::pair<std::string, std::string>> renames;
    // Names for "File Del: " entries: files of earlier releases to delete.
    std::vector<std::string> deletions;
};

// The files and folders of a staging folder, relative to it; each folder
// lists its files, then its subfolders, both sorted without regard to case.
struct StagedFolder {
    std::string path;  // "" for the staging folder itself, else "sub" or "sub\inner"
    std::vector<std::string> files;  // relative paths
    std::vector<StagedFolder> folders;
};

// Reads the tree below staging; false when staging isn't a readable folder.
bool ReadStagingTree(const std::string& staging, StagedFolder* tree);

// The manifest for a staging tree: plain copies of the files the program
// relies on first (TavUnInst.exe is always one, so the install folder exists
// before any rename or folder), then each folder's other files and the
// renames into it, and each subfolder after a "Make Dir: " entry for it (and
// again after the entries of its own subfolders, so that removal, which tries
// each folder once in file order, finds it empty); the deletions last.
std::vector<std::string> ManifestLines(const StagedFolder& tree,
                                       const std::vector<std::pair<std::string, std::string>>& renames,
                                       const std::vector<std::string>& deletions);

// Builds the release; false with *problem saying why when the request can't
// be carried out. The caller checks the result with CheckRelease.
bool BuildRelease(const BuildRequest& request, std::string* problem);

}  // namespace reltool
