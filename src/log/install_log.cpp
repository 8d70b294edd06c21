#include "log/install_log.h"

#include <cctype>
#include <cstring>

namespace {
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

bool AppendLogLine(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "a");
    if (f == nullptr) return false;
    // The buffered line reaches the disk only at fclose, whose result tells
    // whether it got there.
    bool written = fputs(text.c_str(), f) >= 0 && fputc('\n', f) != EOF;
    written = fclose(f) == 0 && written;
    return written;
}

bool ReadLogLine(FILE* file, char (&buffer)[kLogLineBufferSize]) {
    bool lineEnded;
    return ReadLogLine(file, buffer, &lineEnded);
}

bool ReadLogLine(FILE* file, char (&buffer)[kLogLineBufferSize], bool* lineEnded) {
    // Cleared first, so that a line break found below was read now, even
    // behind a NUL byte that ends the text early.
    memset(buffer, 0, sizeof buffer);
    if (fgets(buffer, sizeof buffer, file) == nullptr) return false;
    *lineEnded = memchr(buffer, '\n', sizeof buffer - 1) != nullptr || feof(file);
    size_t n = strlen(buffer);
    while (n > 1 && static_cast<unsigned char>(buffer[n - 1]) <= 32) buffer[--n] = '\0';
    return true;
}

LogFile OpenLogForReading(const std::string& path) { return LogFile(fopen(path.c_str(), "r")); }

const char* EntryArgument(const char* line, const char* prefix) {
    size_t n = strlen(prefix);
    return strncmp(line, prefix, n) == 0 ? line + n : nullptr;
}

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
