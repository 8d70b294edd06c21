#include "loader/loader_log.h"

#include <windows.h>

#include <cwchar>

#include "platform/handles.h"
#include "platform/log_file.h"
#include "platform/wide_text.h"

namespace loader {

namespace {

// No object built before the entry point (loader_main.cpp): the handle is
// a plain value, closed when the process ends.
HANDLE g_log = nullptr;

}  // namespace

void StartLog(const std::wstring& logPath) {
    if (logPath.empty() || g_log != nullptr) return;
    g_log = platform::OpenPlainLogFile(logPath).release();
}

void WriteLogLine(const std::wstring& text) {
    if (g_log == nullptr) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[64];
    _snwprintf(stamp, 64, L"%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu] ", now.wYear, now.wMonth, now.wDay,
               now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, GetCurrentProcessId());
    stamp[63] = L'\0';
    const std::string line = platform::Narrow(stamp) + platform::Narrow(text) + "\r\n";
    DWORD written = 0;
    WriteFile(g_log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace loader
