#include "loader/relative_files.h"

#include <winternl.h>

#include <cstring>

namespace loader {

namespace {

// From the native interface's documentation (not all in the SDK's headers).
constexpr ULONG kFileOpen = 1;
constexpr ULONG kFileCreate = 2;
constexpr ULONG kDirectoryFile = 0x00000001;
constexpr ULONG kSynchronousIo = 0x00000020;
constexpr ULONG kNonDirectoryFile = 0x00000040;
constexpr ULONG kOpenForBackup = 0x00004000;
constexpr ULONG kOpenReparsePoint = 0x00200000;
constexpr ULONG kCaseInsensitive = 0x00000040;

using NtCreateFileCall = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                          ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using StatusToErrorCall = ULONG(NTAPI*)(NTSTATUS);

// ntdll is in every process; its functions are taken by name.
template <typename Call>
Call NativeCall(const char* name) {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(ntdll, name))) : nullptr;
}

// A full Windows path in the native form: "\??\C:\x", "\??\UNC\server\x".
std::wstring NativePath(const std::wstring& path) {
    if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\') return L"\\??\\UNC\\" + path.substr(2);
    return L"\\??\\" + path;
}

}  // namespace

platform::KernelHandle OpenRelative(HANDLE folder, const std::wstring& name, OpenKind kind, ACCESS_MASK access,
                                    DWORD share, PSECURITY_DESCRIPTOR security, DWORD* error) {
    static const NtCreateFileCall create = NativeCall<NtCreateFileCall>("NtCreateFile");
    static const StatusToErrorCall toError = NativeCall<StatusToErrorCall>("RtlNtStatusToDosError");
    if (create == nullptr || toError == nullptr) {
        *error = ERROR_PROC_NOT_FOUND;
        return platform::KernelHandle();
    }
    std::wstring objectName = folder ? name : NativePath(name);
    if (name.empty() || objectName.size() * sizeof(wchar_t) > 0xfff0 ||
        (folder && name.find_first_of(L"\\/") != std::wstring::npos)) {
        *error = ERROR_INVALID_NAME;
        return platform::KernelHandle();
    }
    UNICODE_STRING text;
    text.Buffer = &objectName[0];
    text.Length = static_cast<USHORT>(objectName.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    memset(&attributes, 0, sizeof attributes);
    attributes.Length = sizeof attributes;
    attributes.RootDirectory = folder;
    attributes.ObjectName = &text;
    attributes.Attributes = kCaseInsensitive;
    attributes.SecurityDescriptor = security;
    ULONG disposition = kFileOpen;
    ULONG options = kSynchronousIo | kOpenReparsePoint | kOpenForBackup;
    switch (kind) {
    case OpenKind::kNewFolder:
        disposition = kFileCreate;
        options |= kDirectoryFile;
        break;
    case OpenKind::kNewFile:
        disposition = kFileCreate;
        options |= kNonDirectoryFile;
        break;
    case OpenKind::kFolder:
        options |= kDirectoryFile;
        break;
    case OpenKind::kExistingAny:
        break;
    case OpenKind::kExistingFile:
        options |= kNonDirectoryFile;
        break;
    }
    IO_STATUS_BLOCK status;
    HANDLE handle = nullptr;
    const NTSTATUS result = create(&handle, access | SYNCHRONIZE, &attributes, &status, nullptr,
                                   FILE_ATTRIBUTE_NORMAL, share, disposition, options, nullptr, 0);
    if (result < 0) {
        *error = toError(result);
        return platform::KernelHandle();
    }
    return platform::KernelHandle(handle);
}

bool ListHeldFolder(HANDLE folder, std::vector<ListedEntry>* entries) {
    // The listing is read from the handle: the folder listed is the one held.
    alignas(8) unsigned char buffer[16 * 1024];
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!GetFileInformationByHandleEx(folder, kind, buffer, sizeof buffer))
            return GetLastError() == ERROR_NO_MORE_FILES;
        kind = FileIdBothDirectoryInfo;
        size_t at = 0;
        for (;;) {
            const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
            const std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") entries->push_back({name, info->FileAttributes});
            if (info->NextEntryOffset == 0) break;
            at += info->NextEntryOffset;
        }
    }
}

bool DeleteByHandle(HANDLE entry) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

}  // namespace loader
