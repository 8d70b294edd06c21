// The line format shared by the install manifest and the install log: 8-bit
// text, one entry a line, each entry a fixed prefix at the very first
// character followed by its argument.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

namespace logentry {
constexpr const char kFileCopy[] = "File Copy: ";
constexpr const char kFileCopyX64[] = "File Copy x64: ";
constexpr const char kFileCopyInd[] = "File Copy ind: ";
constexpr const char kFileOverwrite[] = "File Overwrite: ";
constexpr const char kFileDel[] = "File Del: ";
constexpr const char kMakeDir[] = "Make Dir: ";
constexpr const char kMadeDir[] = "Made Dir: ";
constexpr const char kShellLink[] = "Shell Link: ";
}  // namespace logentry

// A line read by ReadLogLine fits this buffer with its NUL.
constexpr size_t kLogLineBufferSize = 512;

// Appends text and one line break (CR LF, text mode) to the file at path,
// creating it when missing; each call opens and closes the file. False when
// the line couldn't be written whole (the file can't be opened, or the disk
// is full when the line is flushed); nothing is shown.
bool AppendLogLine(const std::string& path, const std::string& text);

// Reads the next piece of a line: at most 511 characters up to and including
// the line break, then cuts every trailing byte of value 32 or less, except
// the line's first character. False at the end of the file.
bool ReadLogLine(FILE* file, char (&buffer)[kLogLineBufferSize]);

// The same, and *lineEnded tells whether the piece reached the end of its
// line (its line break or the end of the file) rather than the 511-character
// limit, so that a reader can tell a long line's later pieces apart.
bool ReadLogLine(FILE* file, char (&buffer)[kLogLineBufferSize], bool* lineEnded);

struct LogFileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using LogFile = std::unique_ptr<FILE, LogFileCloser>;

// Opens a log or manifest for reading in text mode; null when it can't be
// opened, which every reader treats as an empty file.
LogFile OpenLogForReading(const std::string& path);

// The argument when line begins with prefix at position 0, else null.
const char* EntryArgument(const char* line, const char* prefix);

// Placement's reading of a rename argument "source > target": true when the
// argument holds a ">", with source losing its trailing and target its
// leading white space.
bool SplitRename(const std::string& argument, std::string* source, std::string* target);

// The library that a "File Copy ind: " argument names: the text before any
// ">", without trailing white space.
std::string LibraryName(const std::string& argument);

// Removal's reading of a file entry's line: the line cut at the first " | "
// (a remark), then the argument after prefix; for a rename only the name
// after the first ">", without leading white space.
std::string RemovalName(const char* line, const char* prefix);
