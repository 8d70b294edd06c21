// The install's own folder inside the install folder (product::
// kStagingFolderName), where a file is written in full before it is moved
// over the one it replaces: the install log, and the files placement
// replaces. It is empty and gone when the install ends; the removal and the
// next install take one that a stopped run left.
#pragma once
#include <string>

class StagingFolder {
public:
    // Makes the folder, emptied of what a stopped run left in it. Usable()
    // is false when it can't be made, or a link or junction is in its place.
    explicit StagingFolder(const std::string& installDir);
    // Deletes the folder and whatever is still in it.
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    bool Usable() const { return !m_folder.empty(); }
    // A name in the folder for one file at a time; empty when not usable.
    std::string FileName(const char* name) const;

private:
    std::string m_installDir;
    std::string m_folder;
};
