#include "platform/copy_and_rename.h"

#include <windows.h>

#include <memory>

#include "platform/handles.h"
#include "platform/system_calls.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

constexpr DWORD kCopiedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kLargestBuffer = 1 << 20;

bool CopyBytes(HANDLE from, HANDLE to, ULONGLONG size) {
    const DWORD bufferSize = size >= kLargestBuffer ? kLargestBuffer : static_cast<DWORD>(size) + 1;
    std::unique_ptr<char[]> buffer(new char[bufferSize]);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(from, buffer.get(), bufferSize, &read, nullptr)) return false;
        if (read == 0) return true;
        DWORD written = 0;
        if (!Calls().writeFile(to, buffer.get(), read, &written, nullptr)) return false;
        if (written != read) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
    }
}

// Deletes the file behind an open handle that has delete access; its
// attributes are cleared first, as a read-only file can't be deleted.
void DeleteThroughHandle(HANDLE file) {
    FILE_BASIC_INFO basic = {};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
    FILE_DISPOSITION_INFO disposition = {TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

bool RenameThroughHandle(HANDLE file, const std::wstring& destination) {
    const DWORD nameBytes = static_cast<DWORD>(destination.size() * sizeof(wchar_t));
    const DWORD size = sizeof(FILE_RENAME_INFO) + nameBytes;
    std::unique_ptr<char[]> block(new char[size]());
    FILE_RENAME_INFO* info = reinterpret_cast<FILE_RENAME_INFO*>(block.get());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = nameBytes;
    memcpy(info->FileName, destination.c_str(), nameBytes + sizeof(wchar_t));
    return SetFileInformationByHandle(file, FileRenameInfo, info, size) != FALSE;
}

}  // namespace

CopyAndRenameResult CopyAndRename(const std::string& source, const std::string& staged,
                                  const std::string& destination) {
    KernelHandle from(CreateFileW(Wide(source).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    // Not GetFileInformationByHandle: it asks for the volume's serial number
    // as well, which Wine reads from a file on the drive each time.
    FILE_BASIC_INFO basic;
    FILE_STANDARD_INFO standard;
    if (!from || !GetFileInformationByHandleEx(from.get(), FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(from.get(), FileStandardInfo, &standard, sizeof standard))
        return CopyAndRenameResult::kCopyFailed;
    // Delete access lets the same handle rename the file, or delete it again.
    KernelHandle to(CreateFileW(Wide(staged).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!to) return CopyAndRenameResult::kCopyFailed;
    if (!CopyBytes(from.get(), to.get(), static_cast<ULONGLONG>(standard.EndOfFile.QuadPart))) {
        const DWORD error = GetLastError();
        DeleteThroughHandle(to.get());
        SetLastError(error);
        return CopyAndRenameResult::kCopyFailed;
    }
    // The time and attributes a copy carries: a later install compares them
    // to tell a file that holds the same bytes already.
    // Zero times are left as they are: only the last-write time is copied.
    basic.CreationTime.QuadPart = 0;
    basic.LastAccessTime.QuadPart = 0;
    basic.ChangeTime.QuadPart = 0;
    basic.FileAttributes &= kCopiedAttributes;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(to.get(), FileBasicInfo, &basic, sizeof basic);
    if (!RenameThroughHandle(to.get(), Wide(destination))) {
        const DWORD error = GetLastError();
        DeleteThroughHandle(to.get());
        SetLastError(error);
        return CopyAndRenameResult::kRenameFailed;
    }
    return CopyAndRenameResult::kRenamed;
}

}  // namespace platform
