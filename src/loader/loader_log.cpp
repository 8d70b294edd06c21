#include "loader/loader_log.h"

#include <windows.h>

#include "loader/loader_args.h"
#include "platform/format_text.h"
#include "platform/handles.h"

namespace loader {

LoaderLog::LoaderLog(const std::wstring& path) : m_path(FullPathFromCurrentFolder(path)) {}

void LoaderLog::Write(const std::string& text) const {
    if (m_path.empty()) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::string line = platform::FormatText("%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu] ", now.wYear, now.wMonth,
                                            now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds,
                                            static_cast<unsigned long>(GetCurrentProcessId())) +
                       text;
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    line += "\r\n";
    // Appending only, as setup.exe does: lines of several processes interleave whole.
    platform::KernelHandle file(CreateFileW(m_path.c_str(), FILE_APPEND_DATA,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file) WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace loader
