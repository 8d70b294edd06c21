#include "platform/log_file.h"

#include <windows.h>

#include "platform/file_names.h"
#include "platform/wide_text.h"

namespace platform {

KernelHandle OpenPlainLogFile(const std::wstring& path) {
    if (path.empty() || path.rfind(L"\\\\.\\", 0) == 0 || path.rfind(L"\\\\?\\", 0) == 0) return KernelHandle();
    // GetFullPathNameW turns a device name into its device path on systems
    // that take "C:\x\COM1" for the port; the name itself is checked too.
    wchar_t full[MAX_PATH + 1];
    const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH + 1, full, nullptr);
    if (n == 0 || n > MAX_PATH) return KernelHandle();
    const std::wstring resolved(full, n);
    if (resolved.rfind(L"\\\\.\\", 0) == 0 || resolved.rfind(L"\\\\?\\", 0) == 0) return KernelHandle();
    const size_t cut = resolved.find_last_of(L"\\/");
    if (IsDeviceName(Narrow(cut == std::wstring::npos ? resolved : resolved.substr(cut + 1)))) return KernelHandle();
    // FILE_APPEND_DATA alone writes: every write lands at the end, also when
    // another process appended since; OPEN_ALWAYS never truncates. The link
    // itself is opened, not what it points to, so that it can be refused.
    KernelHandle file(CreateFileW(resolved.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) return KernelHandle();
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return KernelHandle();
    return file;
}

}  // namespace platform
