#include "platform/copy_and_rename.h"

#include <windows.h>

#include <memory>

#include "platform/handles.h"
#include "platform/system_calls.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

// The attributes a copy carries besides the archive bit, which every
// new file has.
constexpr DWORD kCopiedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
constexpr DWORD kOwnBufferSize = 64 * 1024;

// Copies what from holds, about size bytes. A read that returns less than
// it asked for once size is reached is the end (of a disk file): no further
// read is needed to learn it. A file longer or shorter than size is still
// copied whole.
bool CopyBytes(HANDLE from, HANDLE to, ULONGLONG size, const CopyBuffer& given) {
    std::unique_ptr<char[]> own;
    CopyBuffer buffer = given;
    if (buffer.data == nullptr || buffer.size == 0) {
        own.reset(new char[kOwnBufferSize]);
        buffer = CopyBuffer{own.get(), kOwnBufferSize};
    }
    ULONGLONG copied = 0;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(from, buffer.data, buffer.size, &read, nullptr)) return false;
        if (read == 0) return true;
        DWORD written = 0;
        if (!Calls().writeFile(to, buffer.data, read, &written, nullptr)) return false;
        if (written != read) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        copied += read;
        if (read < buffer.size && copied >= size) return true;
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

// The source opened for reading, and what a copy takes from it: from known
// when given, else asked of the file. Null when it can't be opened or asked.
KernelHandle OpenSource(const std::string& source, const SourceFacts* known, FILE_BASIC_INFO* basic,
                        ULONGLONG* size) {
    KernelHandle from(CreateFileW(Wide(source).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!from) return from;
    *basic = FILE_BASIC_INFO();
    if (known != nullptr) {
        basic->LastWriteTime.LowPart = known->written.dwLowDateTime;
        basic->LastWriteTime.HighPart = static_cast<LONG>(known->written.dwHighDateTime);
        basic->FileAttributes = known->attributes;
        *size = known->size;
        return from;
    }
    // Not GetFileInformationByHandle: it asks for the volume's serial
    // number as well, which Wine reads from a file on the drive each time.
    FILE_STANDARD_INFO standard;
    if (!GetFileInformationByHandleEx(from.get(), FileBasicInfo, basic, sizeof *basic) ||
        !GetFileInformationByHandleEx(from.get(), FileStandardInfo, &standard, sizeof standard))
        return KernelHandle();
    *size = static_cast<ULONGLONG>(standard.EndOfFile.QuadPart);
    return from;
}

// Copies from's bytes into to, then the time and attributes a copy
// carries: a later install compares them to tell a file that holds the
// same bytes already. Zero times and attributes are left as they are: only
// the last-write time is copied, and attributes only when there are any to
// copy. A copy that fails is deleted through to, its error kept.
bool CopyContent(HANDLE from, HANDLE to, ULONGLONG size, const CopyBuffer& buffer, FILE_BASIC_INFO basic) {
    if (!CopyBytes(from, to, size, buffer)) {
        const DWORD error = GetLastError();
        DeleteThroughHandle(to);
        SetLastError(error);
        return false;
    }
    basic.CreationTime.QuadPart = 0;
    basic.LastAccessTime.QuadPart = 0;
    basic.ChangeTime.QuadPart = 0;
    basic.FileAttributes &= kCopiedAttributes;
    SetFileInformationByHandle(to, FileBasicInfo, &basic, sizeof basic);
    return true;
}

}  // namespace

CopyAndRenameResult CopyAndRename(const std::string& source, const std::string& staged,
                                  const std::string& destination, const CopyBuffer& buffer,
                                  const SourceFacts* known) {
    FILE_BASIC_INFO basic;
    ULONGLONG size = 0;
    KernelHandle from = OpenSource(source, known, &basic, &size);
    if (!from) return CopyAndRenameResult::kCopyFailed;
    // Delete access lets the same handle rename the file, or delete it again.
    KernelHandle to(CreateFileW(Wide(staged).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!to || !CopyContent(from.get(), to.get(), size, buffer, basic)) return CopyAndRenameResult::kCopyFailed;
    if (!RenameThroughHandle(to.get(), Wide(destination))) {
        const DWORD error = GetLastError();
        DeleteThroughHandle(to.get());
        SetLastError(error);
        return CopyAndRenameResult::kRenameFailed;
    }
    return CopyAndRenameResult::kRenamed;
}

bool CopyOntoFreeName(const std::string& source, const std::string& destination, const CopyBuffer& buffer,
                      const SourceFacts* known) {
    FILE_BASIC_INFO basic;
    ULONGLONG size = 0;
    KernelHandle from = OpenSource(source, known, &basic, &size);
    if (!from) return false;
    KernelHandle to(CreateFileW(Wide(destination).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    return to && CopyContent(from.get(), to.get(), size, buffer, basic);
}

}  // namespace platform
