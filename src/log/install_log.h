// The line format shared by the install manifest and the install log: text,
// one entry a line, each entry a fixed prefix at the very first character
// followed by its argument. Lines are read as UTF-8 whatever the file's
// encoding (see OpenLogForReading); the install log is written in UTF-8.
#pragma once
#include <cstdio>
#include <memory>
#include <utility>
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

// The characters of one piece of a line that ReadLogLine gives.
constexpr size_t kLogLineChars = 511;

// A line read by ReadLogLine fits this buffer with its NUL: 511 characters
// (UTF-16 units) take at most four bytes each in UTF-8.
constexpr size_t kLogLineBufferSize = kLogLineChars * 4 + 1;

// Appends text (UTF-8) and one line break (CR LF, text mode) to the file at
// path, creating it when missing; each call opens and closes the file. False
// when the line couldn't be written whole (the file can't be opened, or the
// disk is full when the line is flushed); nothing is shown.
bool AppendLogLine(const std::string& path, const std::string& text);

// A plain file opened by its UTF-8 name with the C library's mode ("rb",
// "a"); closed by its owner.
struct StdFileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using LogFile = std::unique_ptr<FILE, StdFileCloser>;
LogFile OpenStdFile(const std::string& path, const wchar_t* mode);

// The text of a manifest or log, read whole and decoded to UTF-8 with LF
// line breaks: UTF-8 with or without its byte-order mark, UTF-16 with its
// mark (either byte order), or the system's ANSI code page. Without a mark
// each line is taken as UTF-8 when it is valid UTF-8 and in the ANSI code
// page when it is not, so that a log made by an older version (ANSI) and
// appended to by this one (UTF-8) reads right throughout. As in the C
// library's text mode, a Ctrl-Z byte ends the text.
class LogText {
public:
    explicit LogText(std::string text) : m_text(std::move(text)) {}
    const std::string& Text() const { return m_text; }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    void Rewind() { m_pos = 0; }
    // The next piece of a line, as ReadLogLine describes.
    bool NextPiece(char (&buffer)[kLogLineBufferSize], bool* lineEnded);

private:
    std::string m_text;
    size_t m_pos = 0;
};
using LogReader = std::unique_ptr<LogText>;

// The decoding that LogText describes, of a file's raw bytes.
std::string DecodeLogBytes(const std::string& bytes);

// Reads the next piece of a line: at most 511 characters up to and including
// the line break, then cuts every trailing byte of value 32 or less, except
// the line's first character. False at the end of the file.
bool ReadLogLine(LogText* file, char (&buffer)[kLogLineBufferSize]);

// The same, and *lineEnded tells whether the piece reached the end of its
// line (its line break or the end of the file) rather than the 511-character
// limit, so that a reader can tell a long line's later pieces apart.
bool ReadLogLine(LogText* file, char (&buffer)[kLogLineBufferSize], bool* lineEnded);

// Reads a log or manifest whole; null when it can't be opened, which every
// reader treats as an empty file.
LogReader OpenLogForReading(const std::string& path);

// Writes the text of the manifest at source, decoded as LogText does, to
// destination in UTF-8 with CR LF line breaks, replacing what was there.
// False when the manifest can't be read or the copy can't be written whole;
// the bytes written are added to *written when it is given.
bool CopyLogAsUtf8(const std::string& source, const std::string& destination,
                   unsigned long long* written = nullptr);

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
