// The checks of what a whole manifest does, made once every line has been
// followed: deletions that undo placement, folders that removal leaves
// behind, and the files the program relies on.
#include <map>
#include <utility>

#include "finding_text.h"
#include "manifest_walk.h"
#include "platform/paths.h"
#include "release_files.h"

namespace reltool {

using platform::JoinPath;

// "File Del: " acts before placement on a re-install and at removal; a name
// that placement puts back is most likely a slip.
void ManifestWalk::CheckDeletions() {
    for (const Deletion& deletion : m_deletions) {
        for (const std::string& name : m_install->FilesMatching(deletion.searchFolder, deletion.mask)) {
            const std::string path = deletion.searchFolder + '\\' + name;
            const auto placed = m_placed.find(PathKey(path));
            if (placed == m_placed.end()) continue;
            Warning(deletion.line, "deletes " + Quoted(m_install->Below(path)) + ", which " +
                                       LineRef(placed->second.line) +
                                       " places: a re-install deletes it before placing it again");
        }
    }
}

// Removal deletes the files first, then tries each "Make Dir: " folder once,
// in file order: a folder tried while a subfolder of it is still there stays
// behind, and with it the install folder.
void ManifestWalk::CheckFolderRemoval() {
    std::map<std::string, int> standing = m_madeFolders;  // key -> line
    std::map<std::string, std::string> names;             // key -> name
    std::map<std::string, std::pair<int, std::string>> lastTry;  // key -> line, subfolder in the way
    for (const FolderEntry& entry : m_folderEntries) names[entry.key] = entry.name;
    for (const FolderEntry& entry : m_folderEntries) {
        if (standing.count(entry.key) == 0) continue;
        const auto inner = standing.lower_bound(entry.key + "\\");
        if (inner != standing.end() && inner->first.compare(0, entry.key.size() + 1, entry.key + "\\") == 0) {
            lastTry[entry.key] = {entry.line, names[inner->first]};
            continue;
        }
        standing.erase(entry.key);
    }
    for (const auto& left : lastTry) {
        if (standing.count(left.first) == 0) continue;
        Warning(left.second.first, "removal leaves the folder " + Quoted(names[left.first]) +
                                       " behind, and with it the install folder: it tries each \"Make Dir: \" "
                                       "folder once, in file order, and " + Quoted(left.second.second) +
                                       " is still there at this line; repeat this entry after the entries of "
                                       "its subfolders");
    }
}

void ManifestWalk::CheckRequiredFiles() {
    for (const char* name : kRequiredFiles) {
        const auto placed = m_placed.find(PathKey(JoinPath(m_install->folder(), name)));
        if (placed == m_placed.end())
            Error(0, "no entry places " + Quoted(name) + " in the install folder, and the program relies on it");
        else if (!placed->second.always)
            Error(placed->second.line, Quoted(name) + " is placed " + placed->second.condition +
                                           ", and the program relies on it everywhere");
    }
}

}  // namespace reltool
