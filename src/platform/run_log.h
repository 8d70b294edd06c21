// The run log for administrators ("-log FILE"): one line per event, each
// with the local time and the process id, appended to a text file that the
// uninstaller and its temporary copy share. Without a started log nothing is
// written. Writing never fails the caller: a log that can't be opened or
// written is passed over, and the run goes on as it would without it.
#pragma once
#include <windows.h>

#include <string>

namespace runlog {

// Starts logging to path, made full from the current folder now (the run
// changes its current folder later), and opens it once for the whole run
// (made when missing, appended to otherwise). Only a plain file on a disk is
// taken: an empty path, one that doesn't fit a path buffer once full, a
// device name ("COM1", "NUL", "\\.\pipe\..."; refused before opening, which
// could block), a folder, a link, or a file that can't be opened starts
// nothing. Starting again closes the log started before.
void Start(const std::string& path);

// Whether a log was started in this process.
bool Active();

// The full path of the started log; empty when none was.
const std::string& Path();

// Appends "yyyy-mm-dd hh:mm:ss.mmm [pid] text" and a line break, in one
// write to the end of the file, so that other processes writing the same
// log interleave whole lines. Line breaks inside text are written as spaces.
void Write(const std::string& text);

// printf-style Write; nothing is formatted when no log was started.
void Writef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "error N: text" for a Windows error code, the text from FormatMessageA
// without its line break ("error N" alone when the system has no text).
std::string ErrorText(DWORD error);

}  // namespace runlog
