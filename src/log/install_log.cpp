/*
 * Turns the raw bytes of a manifest or log into UTF-8 text once, then hands that text out in
 * bounded pieces and takes single entries apart. OpenLogForReading reads the bytes and passes them
 * through DecodeLogBytes into a LogText, whose position ReadLogLine moves forward until Rewind
 * resets it. The entry helpers work on one line or argument at a time and keep no state. Writing
 * bypasses LogText and goes through OpenStdFile, with success judged after fclose.
 */
#include "log/install_log.h"

#include <cctype>
#include <cstring>

#include "platform/wide_text.h"

namespace {
// std::isspace is undefined for negative values, which UTF-8 bytes above 127 become where char is
// signed.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Bytes of a UTF-8 sequence that starts with lead, and the UTF-16 units it
// makes; a stray byte counts as one of each.
size_t SequenceBytes(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return 3;
    // 0xC0 and 0xC1 could begin only overlong forms, so they count as stray, like continuation
    // bytes.
    if (lead >= 0xC2 && lead < 0xE0) return 2;
    return 1;
}

// The caller has checked that start lies within bytes, so the subtraction can't wrap. An odd last
// byte is dropped. Little-endian 41 00 gives 0x0041; surrogate halves pass through as two units.
std::string FromUtf16(const std::string& bytes, size_t start, bool bigEndian) {
    std::wstring wide;
    wide.reserve((bytes.size() - start) / 2);
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        const unsigned char a = static_cast<unsigned char>(bytes[i]);
        const unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
        wide.push_back(static_cast<wchar_t>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
    }
    return platform::Narrow(wide);
}

}  // namespace

std::string DecodeLogBytes(const std::string& bytes) {
    std::string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        text = FromUtf16(bytes, 2, false);
    else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
             static_cast<unsigned char>(bytes[1]) == 0xFF)
        text = FromUtf16(bytes, 2, true);
    else
        text = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
    // Searched after decoding, because in UTF-16 the byte 0x1A may be half of another character,
    // such as U+011A.
    const size_t ctrlZ = text.find('\x1A');
    if (ctrlZ != std::string::npos) text.resize(ctrlZ);

    std::string decoded;
    decoded.reserve(text.size());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool broken = end != std::string::npos;
        if (!broken) end = text.size();
        size_t length = end - start;
        if (broken && length > 0 && text[end - 1] == '\r') --length;  // CR LF as text mode reads it
        const std::string line = text.substr(start, length);
        decoded += platform::IsUtf8(line) ? line : platform::FromAnsiCodePage(line);
        if (broken) decoded += '\n';
        // After a last line without a break this is one past the size, which ends the loop.
        start = end + 1;
    }
    return decoded;
}

bool LogText::NextPiece(char (&buffer)[kLogLineBufferSize], bool* lineEnded) {
    // Cleared first, so that a line break found below was read now, even
    // behind a NUL byte that ends the text early.
    memset(buffer, 0, sizeof buffer);
    // *lineEnded isn't set on this path, so it has meaning only after true.
    if (AtEnd()) return false;
    size_t units = 0;
    size_t end = m_pos;
    bool broken = false;
    while (end < m_text.size() && units < kLogLineChars) {
        const unsigned char c = static_cast<unsigned char>(m_text[end]);
        const size_t bytes = SequenceBytes(c);
        const size_t need = bytes == 4 ? 2 : 1;
        // A character is never split: with 510 units used, a four-byte one needs two more and
        // waits for the next piece.
        if (units + need > kLogLineChars) break;
        units += need;
        // A sequence cut short by the end of the text takes just the bytes that are left.
        end += bytes < m_text.size() - end ? bytes : m_text.size() - end;
        if (c == '\n') {
            broken = true;
            break;
        }
    }
    memcpy(buffer, m_text.data() + m_pos, end - m_pos);
    m_pos = end;
    *lineEnded = broken || AtEnd();
    // Stopping at one character keeps a blank line as "\n" instead of an empty string.
    size_t n = strlen(buffer);
    while (n > 1 && static_cast<unsigned char>(buffer[n - 1]) <= 32) buffer[--n] = '\0';
    return true;
}

LogFile OpenStdFile(const std::string& path, const wchar_t* mode) {
    return LogFile(_wfopen(platform::Wide(path).c_str(), mode));
}

bool AppendLogLine(const std::string& path, const std::string& text) {
    LogFile f = OpenStdFile(path, L"a");
    if (!f) return false;
    // The buffered line reaches the disk only at fclose, whose result tells
    // whether it got there.
    bool written = fputs(text.c_str(), f.get()) >= 0 && fputc('\n', f.get()) != EOF;
    // fclose comes first in the condition so that it runs even after a failed write; release keeps
    // the owner from closing the file twice.
    written = fclose(f.release()) == 0 && written;
    return written;
}

bool ReadLogLine(LogText* file, char (&buffer)[kLogLineBufferSize]) {
    bool lineEnded;
    return ReadLogLine(file, buffer, &lineEnded);
}

bool ReadLogLine(LogText* file, char (&buffer)[kLogLineBufferSize], bool* lineEnded) {
    // A null reader gives no lines, just as an empty file does.
    return file != nullptr && file->NextPiece(buffer, lineEnded);
}

LogReader OpenLogForReading(const std::string& path) {
    // Binary mode, since text mode would change line breaks and stop at Ctrl-Z before the encoding
    // is known.
    LogFile file = OpenStdFile(path, L"rb");
    if (!file) return LogReader();
    std::string bytes;
    char chunk[8192];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, n);
    return LogReader(new LogText(DecodeLogBytes(bytes)));
}

bool CopyLogAsUtf8(const std::string& source, const std::string& destination,
                   unsigned long long* written) {
    LogReader manifest = OpenLogForReading(source);
    if (!manifest) return false;
    // Opened after the source has been read, because "w" empties the destination: an unreadable
    // source leaves it untouched.
    LogFile copy = OpenStdFile(destination, L"w");
    if (!copy) return false;
    const std::string& text = manifest->Text();
    // Text mode: each LF goes to the file as CR LF.
    bool whole = fwrite(text.data(), 1, text.size(), copy.get()) == text.size();
    whole = fclose(copy.release()) == 0 && whole;
    if (whole && written != nullptr) {
        // Counts the CRs that text mode adds: "a\nb\n" is 4 bytes in memory and 6 on disk.
        size_t breaks = 0;
        for (char c : text)
            if (c == '\n') ++breaks;
        *written += text.size() + breaks;
    }
    return whole;
}
// The result points into line and is valid only as long as line is.
const char* EntryArgument(const char* line, const char* prefix) {
    size_t n = strlen(prefix);
    return strncmp(line, prefix, n) == 0 ? line + n : nullptr;
}

// Splits at the first ">": "a.tmp > b.dll" gives "a.tmp" and "b.dll". Without one, both outputs
// stay unchanged.
bool SplitRename(const std::string& argument, std::string* source, std::string* target) {
    size_t gt = argument.find('>');
    if (gt == std::string::npos) return false;
    size_t end = gt;
    while (end > 0 && IsSpace(argument[end - 1])) --end;
    size_t start = gt + 1;
    while (start < argument.size() && IsSpace(argument[start])) ++start;
    *source = argument.substr(0, end);
    *target = argument.substr(start);
    return true;
}

std::string LibraryName(const std::string& argument) {
    std::string name = argument.substr(0, argument.find('>'));
    while (!name.empty() && IsSpace(name.back())) name.pop_back();
    return name;
}

std::string RemovalName(const char* line, const char* prefix) {
    std::string text(line);
    // The remark goes before the prefix is tested: "File Copy: a.tmp > b.dll | old" becomes "a.tmp
    // > b.dll", then "b.dll".
    size_t remark = text.find(" | ");
    if (remark != std::string::npos) text.resize(remark);
    const char* argument = EntryArgument(text.c_str(), prefix);
    if (argument == nullptr) return std::string();
    std::string name(argument);
    size_t gt = name.find('>');
    if (gt == std::string::npos) return name;
    size_t start = gt + 1;
    while (start < name.size() && IsSpace(name[start])) ++start;
    return name.substr(start);
}
