// The install folder of a fresh install, as placement would find and change
// it, for following a manifest without installing. Paths are named below the
// default install folder, so that their lengths are those of a real install;
// what they name is kept as empty files and folders in a scratch folder.
#pragma once
#include <string>
#include <vector>

namespace reltool {

class InstallStandIn {
public:
    // scratch: an empty folder that stands in for the install folder.
    InstallStandIn(const std::string& installFolder, const std::string& scratch);

    const std::string& folder() const { return m_folder; }

    // The install folder itself, missing until Make.
    bool Made() const { return m_made; }
    void Make() { m_made = true; }

    // For paths inside folder(), as written (".." and "/" allowed).
    bool IsFolder(const std::string& path) const;
    bool Exists(const std::string& path) const;
    // As CreateDirectoryA: only the last level; false when it can't be made.
    bool MakeFolder(const std::string& path);
    // An empty file in place of a copy; false when its folder is missing or
    // it names a folder.
    bool MakeFile(const std::string& path);
    // The names (no folder) of the files that mask matches in folder, as
    // FindFirstFileA finds them; folders left out.
    std::vector<std::string> FilesMatching(const std::string& folder, const std::string& mask) const;

    // path relative to folder(), as "sub\name".
    std::string Below(const std::string& path) const;

private:
    // The scratch path for path; empty when path is outside folder().
    std::string Shadow(const std::string& path) const;

    std::string m_folder;
    std::string m_scratch;
    bool m_made = false;
};

}  // namespace reltool
