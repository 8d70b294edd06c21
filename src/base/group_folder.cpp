/*
 * Turns a group name into a folder path, trimming it first so that a name of only blanks or
 * separators yields no folder.
 */
#include "base/group_folder.h"

#include "platform/path_containment.h"
#include "platform/paths.h"

std::string GroupNameAsUsed(const std::string& name) { return platform::TrimFolderText(name); }

std::string GroupFolderOf(const std::string& programs, const std::string& name) {
    const std::string used = GroupNameAsUsed(name);
    if (used.empty() || programs.empty()) return std::string();
    return platform::PathInsideFolder(programs, used);
}
