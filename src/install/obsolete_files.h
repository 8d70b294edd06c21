// What an earlier installation placed that the release being installed no
// longer has: a re-install deletes it, so that the install folder holds
// what a fresh install of the last release holds, and the removal leaves
// nothing of any version.
#pragma once
#include <string>
#include <vector>

// Deletes from installDir every file that a file entry of the previous
// install log at oldLogPath names ("File Copy: ", "File Copy x64: ",
// "File Copy ind: ", "File Overwrite: "; single names, wildcard sets as
// they match in installDir now, renames by their target) when no entry of
// the new manifest at manifestPath names it as the removal reads it (any of
// the five file kinds). Then removes each folder of the old log's
// "Make Dir: " entries that the new manifest doesn't make, when it is
// empty. The uninstaller and the install log are never taken. A file that
// can't be deleted (in use) is deleted at the next start of Windows.
// Returns the log entries the new install log has to carry on for what
// could be neither deleted nor handed to the restart, and for the folders
// that are not empty ("File Overwrite: " and "Make Dir: " with names
// relative to installDir). Nothing through a link or junction below
// installDir, and nothing outside it.
std::vector<std::string> RemoveObsoleteFiles(const std::string& oldLogPath,
                                             const std::string& manifestPath,
                                             const std::string& installDir);

// The names, relative to installDir, of the files RemoveObsoleteFiles would
// delete, in the order it would: what an upgrade takes away.
std::vector<std::string> ObsoleteFiles(const std::string& oldLogPath, const std::string& manifestPath,
                                       const std::string& installDir);
