#include "release_names.h"

#include <windows.h>

#include <map>

#include "platform/file_names.h"
#include "platform/handles.h"
#include "platform/wide_text.h"

namespace reltool {

namespace {

// relative: the folder's name below the release, parts joined by "/".
void Walk(const std::string& release, const std::string& relative, int depth, ReleaseReport* report) {
    if (depth > 64) return;
    const std::wstring folder = platform::Wide(relative.empty() ? release : release + "\\" + relative);
    WIN32_FIND_DATAW found;
    platform::FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find) return;
    std::map<std::wstring, std::string> seen;  // by case key
    do {
        const std::wstring wide = found.cFileName;
        if (wide == L"." || wide == L"..") continue;
        const std::string name = platform::Narrow(wide);
        const std::string path = relative.empty() ? name : relative + "/" + name;
        if (platform::IsDeviceName(name))
            report->findings.push_back(
                {0, true, path + ": named like a device (CON, NUL, AUX, COM1, LPT1...): Windows opens the device"});
        const auto taken = seen.emplace(platform::NameCaseKey(wide), path);
        if (!taken.second)
            report->findings.push_back({0, true, path + ": differs from " + taken.first->second +
                                                     " in letter case alone: Windows takes them for one file"});
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            Walk(release, path, depth + 1, report);
    } while (FindNextFileW(find.get(), &found));
}

}  // namespace

void CheckReleaseNames(const std::string& releaseFolder, ReleaseReport* report) {
    Walk(releaseFolder, "", 0, report);
}

}  // namespace reltool
