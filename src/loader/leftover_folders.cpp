#include "loader/leftover_folders.h"

#include <windows.h>

#include <cstring>

#include "loader/relative_files.h"
#include "loader/unpack_folder.h"
#include "platform/handles.h"

namespace loader {

namespace {

constexpr ACCESS_MASK kTreeAccess = DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;

bool IsPlainEntry(HANDLE entry, DWORD unwanted) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(entry, &info) &&
           (info.dwFileAttributes & (unwanted | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// Whether the folder held as folder holds the marker, a plain file with its
// text.
bool HoldsMarker(HANDLE folder) {
    DWORD error = 0;
    platform::KernelHandle marker =
        OpenRelative(folder, kMarkerName, OpenKind::kExistingFile, GENERIC_READ, FILE_SHARE_READ, nullptr, &error);
    if (!marker || !IsPlainEntry(marker.get(), FILE_ATTRIBUTE_DIRECTORY)) return false;
    char text[sizeof kMarkerText + 1];
    DWORD read = 0;
    return ReadFile(marker.get(), text, sizeof text, &read, nullptr) && read == sizeof kMarkerText - 1 &&
           memcmp(text, kMarkerText, read) == 0;
}

// setup.exe goes first: while a setup.exe started from the folder runs it
// can't be deleted, and then nothing of the folder is touched.
bool SetupNotRunning(HANDLE folder) {
    DWORD error = 0;
    platform::KernelHandle setup = OpenRelative(folder, L"setup.exe", OpenKind::kExistingAny, DELETE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, &error);
    if (!setup) return error == ERROR_FILE_NOT_FOUND;
    return IsPlainEntry(setup.get(), FILE_ATTRIBUTE_DIRECTORY) && DeleteByHandle(setup.get());
}

}  // namespace

std::vector<std::wstring> RemoveLeftoverFolders(const std::wstring& parent) {
    std::vector<std::wstring> removed;
    WIN32_FIND_DATAW found;
    platform::FindHandle find(FindFirstFileW((parent + L"Tav*").c_str(), &found));
    if (!find) return removed;
    do {
        const std::wstring name = found.cFileName;
        if (!IsUnpackFolderName(name) || !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const std::wstring path = parent + name;
        // Not shared for deleting: a loader still running holds its folder
        // without delete sharing, so this open fails for a folder in use.
        DWORD error = 0;
        platform::KernelHandle folder = OpenRelative(nullptr, path, OpenKind::kFolder, kTreeAccess,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, &error);
        if (!folder || !IsPlainEntry(folder.get(), 0) || !HoldsMarker(folder.get()) || !SetupNotRunning(folder.get()))
            continue;
        if (RemoveHeldTree(folder.get())) removed.push_back(path);
    } while (FindNextFileW(find.get(), &found));
    return removed;
}

}  // namespace loader
