/*
 * Makes a uniquely named folder below the temporary folder and deletes its whole tree when the
 * owner goes; if a step of the making fails, the path stays empty and the destructor deletes
 * nothing.
 */
#include "scratch_folder.h"

#include <windows.h>

#include <cstring>

#include "platform/file_attributes.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/wide_text.h"

namespace reltool {

ScratchFolder::ScratchFolder() {
    wchar_t temp[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    // 0 is a failure; a result of MAX_PATH or more is the size needed, and temp then holds no
    // usable path.
    if (n == 0 || n >= MAX_PATH) return;
    // GetTempFileNameW picks a name no one holds; the file it makes gives way
    // to a folder of that name.
    wchar_t name[MAX_PATH];
    if (GetTempFileNameW(temp, L"rel", 0, name) == 0) return;
    DeleteFileW(name);
    if (CreateDirectoryW(name, nullptr)) m_path = platform::Narrow(name);
}

ScratchFolder::~ScratchFolder() {
    if (!m_path.empty()) DeleteFolderTree(m_path);
}

void DeleteFolderTree(const std::string& folder) {
    WIN32_FIND_DATAW found;
    platform::FindHandle search(FindFirstFileW(platform::Wide(platform::JoinPath(folder, "*")).c_str(), &found));
    if (search) {
        do {
            // Following these two would recurse into the folder itself and its parent.
            if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
            const std::string path = platform::JoinPath(folder, platform::Narrow(found.cFileName));
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteFolderTree(path);
            } else {
                // DeleteFileW refuses a read-only file.
                platform::ClearReadOnlyAndHidden(path);
                DeleteFileW(platform::Wide(path).c_str());
            }
        } while (FindNextFileW(search.get(), &found));
    }
    // An open search keeps the folder in use, so it has to close before the removal.
    search.reset();
    RemoveDirectoryW(platform::Wide(folder).c_str());
}

}  // namespace reltool
