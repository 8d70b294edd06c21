/*
 * Plays out folder and file creation on disk in a scratch folder. Shadow turns a path below the
 * install folder into the matching scratch path, and the queries and changes work on that. An
 * empty shadow means there is no such place, which callers report as missing or failed.
 */
#include "install_stand_in.h"

#include <windows.h>

#include "resolved_path.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/wide_text.h"

namespace reltool {

InstallStandIn::InstallStandIn(const std::string& installFolder, const std::string& scratch)
    : m_folder(installFolder), m_scratch(scratch) {}

std::string InstallStandIn::Shadow(const std::string& path) const {
    const std::string resolved = ResolvedPath(path);
    if (platform::EqualsNoCase(resolved, ResolvedPath(m_folder))) return m_made ? m_scratch : std::string();
    // With "C:\App" as install folder and "D:\S" as scratch, "C:\App\sub\a.dll" becomes
    // "D:\S\sub\a.dll".
    const std::string below = PathBelow(path, m_folder);
    return below.empty() ? std::string() : platform::JoinPath(m_scratch, below);
}

bool InstallStandIn::IsFolder(const std::string& path) const {
    const std::string shadow = Shadow(path);
    return !shadow.empty() && platform::FolderExists(shadow);
}

bool InstallStandIn::Exists(const std::string& path) const {
    const std::string shadow = Shadow(path);
    return !shadow.empty() && platform::PathExists(shadow);
}

bool InstallStandIn::MakeFolder(const std::string& path) {
    // Nothing below a missing install folder can be made, although the
    // scratch folder that stands in for it exists.
    if (!IsFolder(platform::ParentFolder(ResolvedPath(path)))) return false;
    const std::string shadow = Shadow(path);
    // CreateDirectoryW fails on a name that already exists, so making the same folder twice gives
    // false the second time.
    return !shadow.empty() && CreateDirectoryW(platform::Wide(shadow).c_str(), nullptr);
}

bool InstallStandIn::MakeFile(const std::string& path) {
    if (!IsFolder(platform::ParentFolder(ResolvedPath(path)))) return false;
    const std::string shadow = Shadow(path);
    if (shadow.empty() || platform::FolderExists(shadow)) return false;
    // CREATE_ALWAYS also succeeds over an existing file, so one entry can place a name again.
    platform::KernelHandle file(
        CreateFileW(platform::Wide(shadow).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid();
}

std::vector<std::string> InstallStandIn::FilesMatching(const std::string& folder,
                                                       const std::string& mask) const {
    std::vector<std::string> names;
    if (!IsFolder(folder)) return names;
    // The mask as written: resolving it would turn "*." into "*".
    WIN32_FIND_DATAW found;
    // IsFolder has already ruled out an empty shadow here.
    const std::string pattern = platform::JoinPath(Shadow(folder), mask);
    platform::FindHandle search(FindFirstFileW(platform::Wide(pattern).c_str(), &found));
    if (!search) return names;
    // FindFirstFileW has already filled found with the first match, so it is handled before the
    // next is asked for.
    do {
        // This drops "." and ".." as well, which a mask such as "*" matches.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(platform::Narrow(found.cFileName));
    } while (FindNextFileW(search.get(), &found));
    return names;
}

std::string InstallStandIn::Below(const std::string& path) const { return PathBelow(path, m_folder); }

}  // namespace reltool
