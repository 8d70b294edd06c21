#include "loader/loader_args.h"

#include <windows.h>

#include <vector>

namespace loader {

namespace {

struct Token {
    std::wstring text;
    size_t begin = 0;  // its span in the command line
    size_t end = 0;
};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Where the program name ends: as CreateProcess and the run-time library
// read it, up to the closing quote of a quoted name, else the first blank.
size_t ProgramNameEnd(const std::wstring& line) {
    if (!line.empty() && line[0] == L'"') {
        const size_t quote = line.find(L'"', 1);
        return quote == std::wstring::npos ? line.size() : quote + 1;
    }
    size_t i = 0;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    return i;
}

// The arguments after the program name, split by the run-time library's
// rules: 2n backslashes before a quote are n backslashes and the quote
// opens or closes a quoted part, 2n+1 are n and a literal quote; "" inside
// a quoted part is a literal quote.
std::vector<Token> SplitArguments(const std::wstring& line, size_t from) {
    std::vector<Token> tokens;
    size_t i = from;
    for (;;) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size()) break;
        Token token;
        token.begin = i;
        bool quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            size_t slashes = 0;
            while (i < line.size() && line[i] == L'\\') {
                ++slashes;
                ++i;
            }
            if (i < line.size() && line[i] == L'"') {
                token.text.append(slashes / 2, L'\\');
                if (slashes % 2 == 1) {
                    token.text += L'"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
                    token.text += L'"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                token.text.append(slashes, L'\\');
                if (slashes == 0 && i < line.size()) token.text += line[i++];
            }
        }
        token.end = i;
        tokens.push_back(token);
    }
    return tokens;
}

bool SameIgnoringCase(const std::wstring& a, const wchar_t* b) {
    return lstrcmpiW(a.c_str(), b) == 0;
}

}  // namespace

std::wstring FullPathFromCurrentFolder(const std::wstring& path) {
    if (path.empty()) return std::wstring();
    const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return std::wstring();
    std::wstring full(n, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), n, &full[0], nullptr);
    if (written == 0 || written >= n) return std::wstring();
    full.resize(written);
    return full;
}

std::wstring QuoteArgument(const std::wstring& text) {
    std::wstring quoted = L"\"";
    size_t slashes = 0;
    for (wchar_t c : text) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        quoted += c;
    }
    // Doubled before the closing quote, so that they stay backslashes.
    quoted.append(slashes * 2, L'\\');
    return quoted + L"\"";
}

LoaderArgs ReadLoaderArgs(const std::wstring& commandLine,
                          std::wstring (*fullPath)(const std::wstring& path)) {
    LoaderArgs args;
    const size_t nameEnd = ProgramNameEnd(commandLine);
    const std::vector<Token> tokens = SplitArguments(commandLine, nameEnd);
    // Spans of the command line to leave out or replace, in order.
    struct Edit {
        size_t begin, end;
        std::wstring with;
    };
    std::vector<Edit> edits;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::wstring& arg = tokens[i].text;
        const bool hasValue = i + 1 < tokens.size();
        if (SameIgnoringCase(arg, L"-log") && hasValue) {
            if (args.logFile.empty()) args.logFile = tokens[i + 1].text;
        } else if (arg == L"-instdir" && hasValue) {
            // setup.exe's rule: exact case.
        } else if (SameIgnoringCase(arg, L"-extract") && hasValue) {
            args.extract = true;
            args.extractFolder = tokens[i + 1].text;
            // With the blanks before it, so that what is left reads as typed.
            edits.push_back({i > 0 ? tokens[i - 1].end : nameEnd, tokens[i + 1].end, std::wstring()});
            ++i;
            continue;
        } else {
            if (SameIgnoringCase(arg, L"-s")) args.silent = true;
            if (SameIgnoringCase(arg, L"-passive")) args.passive = true;
            continue;
        }
        // -log or -instdir: the value made full when it isn't.
        const Token& value = tokens[++i];
        const std::wstring full = fullPath(value.text);
        if (!full.empty() && full != value.text)
            edits.push_back({value.begin, value.end, QuoteArgument(full)});
    }
    size_t at = nameEnd;
    for (const Edit& edit : edits) {
        args.setupArguments += commandLine.substr(at, edit.begin - at) + edit.with;
        at = edit.end;
    }
    args.setupArguments += commandLine.substr(at);
    return args;
}

}  // namespace loader
