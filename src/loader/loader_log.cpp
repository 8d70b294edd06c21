/*
 * Appends one time-stamped line to a log file, opening and closing it on each call; without a path
 * or a file the line is dropped and the caller isn't told.
 */
#include "loader/loader_log.h"

#include <windows.h>

#include <cwchar>

#include "platform/handles.h"
#include "platform/wide_text.h"

namespace loader {

void WriteLogLine(const std::wstring& logPath, const std::wstring& text) {
    if (logPath.empty()) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[64];
    _snwprintf(stamp, 64, L"%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu] ", now.wYear, now.wMonth, now.wDay,
               now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, GetCurrentProcessId());
    // _snwprintf adds no terminator when the text fills the buffer.
    stamp[63] = L'\0';
    std::string line = platform::Narrow(stamp) + platform::Narrow(text) + "\r\n";
    // Append access puts each write at the file's current end, behind lines other processes added.
    platform::KernelHandle file(CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace loader
