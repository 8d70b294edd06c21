#include "loader/tree_removal.h"

#include <windows.h>

#include "platform/handles.h"

namespace loader {

namespace {

// Removes path later, when it can't be removed now.
bool RemoveOrRegister(const std::wstring& path, bool folder) {
    const bool removed = folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
    if (removed) return true;
    MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return false;
}

}  // namespace

bool RemoveFolderContents(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    platform::FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find) return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool all = true;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        const DWORD attributes = found.dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A junction or a folder link is a folder entry of its own: removing
        // it leaves its target alone. Only a real folder is gone into.
        if (isFolder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && !RemoveFolderContents(path))
            all = false;
        if (!RemoveOrRegister(path, isFolder)) all = false;
    } while (FindNextFileW(find.get(), &found));
    return all;
}

bool RemoveEmptiedFolder(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    return RemoveOrRegister(folder, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
}

}  // namespace loader
