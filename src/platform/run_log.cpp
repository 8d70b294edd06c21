#include "platform/run_log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/format_text.h"
#include "platform/handles.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/wide_text.h"

namespace runlog {

namespace {

std::string& LogPath() {
    static std::string path;
    return path;
}

// The log, opened once for the whole run.
platform::KernelHandle& LogFile() {
    static platform::KernelHandle file;
    return file;
}

// Opens path for appending when it is a plain file on a disk, made if
// missing; no handle otherwise. A device name ("COM1", "NUL", "\\.\pipe\x")
// is refused before it is opened, since opening one may block; a folder, a
// link or anything that turns out not to be a disk file is let go again.
platform::KernelHandle OpenPlainFile(const std::string& path) {
    if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("\\\\?\\", 0) == 0) return platform::KernelHandle();
    // FILE_APPEND_DATA alone writes: every write lands at the end, also when
    // another process appended since; OPEN_ALWAYS never truncates. The link
    // itself is opened, not what it points to, so that it can be refused.
    platform::KernelHandle file(CreateFileW(
        platform::Wide(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) return platform::KernelHandle();
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return platform::KernelHandle();
    return file;
}

std::string TimeStamp() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return platform::FormatText("%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth,
                                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

}  // namespace

void Start(const std::string& path) {
    LogPath().clear();
    LogFile().reset();
    if (path.empty()) return;
    const std::string full = platform::FullPath(path);
    if (full.empty() || !platform::FitsPathBuffer(full)) return;
    platform::KernelHandle file = OpenPlainFile(full);
    if (!file) return;
    LogFile() = std::move(file);
    LogPath() = full;
}

bool Active() { return !LogPath().empty(); }

const std::string& Path() { return LogPath(); }

void Write(const std::string& text) {
    if (!Active()) return;
    // The error of the call being logged stays for the caller to read.
    const DWORD lastError = GetLastError();
    std::string line = TimeStamp() +
                       platform::FormatText(" [%lu] ", static_cast<unsigned long>(GetCurrentProcessId())) +
                       text;
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    line += "\r\n";
    DWORD written = 0;
    WriteFile(LogFile().get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    SetLastError(lastError);
}

void Writef(const char* format, ...) {
    if (!Active()) return;
    va_list args;
    va_start(args, format);
    const std::string text = platform::FormatTextV(format, args);
    va_end(args);
    Write(text);
}

std::string ErrorText(DWORD error) {
    const std::string number = platform::FormatText("error %lu", static_cast<unsigned long>(error));
    wchar_t* message = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = number;
    if (n != 0 && message != nullptr) {
        std::string said = platform::Narrow(message, n);
        while (!said.empty() && (said.back() == '\r' || said.back() == '\n' || said.back() == ' '))
            said.pop_back();
        if (!said.empty()) text += ": " + said;
    }
    if (message != nullptr) LocalFree(message);
    return text;
}

}  // namespace runlog
