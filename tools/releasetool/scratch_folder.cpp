#include "scratch_folder.h"

#include <windows.h>

#include <cstring>

#include "platform/file_attributes.h"
#include "platform/handles.h"
#include "platform/paths.h"

namespace reltool {

ScratchFolder::ScratchFolder() {
    char temp[MAX_PATH];
    const DWORD n = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n >= sizeof temp) return;
    // GetTempFileNameA picks a name no one holds; the file it makes gives way
    // to a folder of that name.
    char name[MAX_PATH];
    if (GetTempFileNameA(temp, "rel", 0, name) == 0) return;
    DeleteFileA(name);
    if (CreateDirectoryA(name, nullptr)) m_path = name;
}

ScratchFolder::~ScratchFolder() {
    if (!m_path.empty()) DeleteFolderTree(m_path);
}

void DeleteFolderTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    platform::FindHandle search(FindFirstFileA(platform::JoinPath(folder, "*").c_str(), &found));
    if (search) {
        do {
            if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0) continue;
            const std::string path = platform::JoinPath(folder, found.cFileName);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteFolderTree(path);
            } else {
                platform::ClearReadOnlyAndHidden(path);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search.get(), &found));
    }
    search.reset();
    RemoveDirectoryA(folder.c_str());
}

}  // namespace reltool
