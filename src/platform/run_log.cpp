/*
 * Keeps one log file open for the run and appends a stamped line to it for each message. Start
 * sets up the shared path and handle, and the path doubles as the on/off switch: while it is
 * empty, Write and Writef return without doing anything. Nothing here reports a log that couldn't
 * be opened; the caller learns it from Active.
 */
#include "platform/run_log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/format_text.h"
#include "platform/handles.h"
#include "platform/log_file.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/wide_text.h"

namespace runlog {

namespace {

// A function's static is built on first use, so logging works even from code that runs before this
// file's own globals would be set up.
std::string& LogPath() {
    static std::string path;
    return path;
}

// The log, opened once for the whole run.
platform::KernelHandle& LogFile() {
    static platform::KernelHandle file;
    return file;
}

// The shared rules of log_file.h.
platform::KernelHandle OpenPlainFile(const std::string& path) { return platform::OpenPlainLogFile(platform::Wide(path)); }

std::string TimeStamp() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return platform::FormatText("%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth,
                                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

}  // namespace

void Start(const std::string& path) {
    // The old log is let go first, so every early return below leaves logging off rather than on
    // the previous file.
    LogPath().clear();
    LogFile().reset();
    if (path.empty()) return;
    const std::string full = platform::FullPath(path);
    if (full.empty() || !platform::FitsPathBuffer(full)) return;
    platform::KernelHandle file = OpenPlainFile(full);
    if (!file) return;
    LogFile() = std::move(file);
    // Set last, once the handle is in place: a path that isn't empty thus means an open file.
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
    // A message with line breaks stays one record: "a\r\nb" becomes "a", two spaces and "b".
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    line += "\r\n";
    DWORD written = 0;
    // The whole line goes out in one call, so that appends by other processes don't land between
    // its stamp and its text.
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

// Gives, for example, "error 5: Access is denied." on an English system, or just "error 5" when
// the system has no text for the number.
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
    // FormatMessageW allocated this buffer itself, and LocalFree is the call that releases it.
    if (message != nullptr) LocalFree(message);
    return text;
}

}  // namespace runlog
