#include "loader/loader_command_line.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace loader {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool SameIgnoringCase(const std::wstring& a, const wchar_t* b) {
    return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

std::vector<Argument> SplitArguments(const std::wstring& line) {
    std::vector<Argument> arguments;
    size_t i = 0;
    const size_t n = line.size();
    // The program's name: up to the closing quote, or the first blank; no
    // escapes.
    if (i < n && line[i] == L'"') {
        ++i;
        while (i < n && line[i] != L'"') ++i;
        if (i < n) ++i;
    } else {
        while (i < n && !IsBlank(line[i])) ++i;
    }
    for (;;) {
        while (i < n && IsBlank(line[i])) ++i;
        if (i >= n) break;
        Argument argument;
        argument.begin = i;
        bool quoted = false;
        while (i < n && (quoted || !IsBlank(line[i]))) {
            size_t backslashes = 0;
            while (i < n && line[i] == L'\\') {
                ++backslashes;
                ++i;
            }
            if (i < n && line[i] == L'"') {
                argument.value.append(backslashes / 2, L'\\');
                if (backslashes % 2 == 1) {
                    argument.value += L'"';
                } else if (quoted && i + 1 < n && line[i + 1] == L'"') {
                    // "" inside quotes: a quote, as the run-time reads it.
                    argument.value += L'"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                argument.value.append(backslashes, L'\\');
                if (i < n && (quoted || !IsBlank(line[i]))) argument.value += line[i++];
            }
        }
        argument.end = i;
        arguments.push_back(argument);
    }
    return arguments;
}

std::wstring SetupArguments(const LoaderOptions& options, const std::string& languageCode) {
    if (!options.languageCode.empty()) return options.setupArguments;
    std::wstring arguments = L"-lang " + platform::Wide(languageCode);
    if (!options.setupArguments.empty()) {
        arguments += L' ';
        arguments += options.setupArguments;
    }
    return arguments;
}

std::wstring FullPathFrom(const std::wstring& folder, const std::wstring& path) {
    if (path.empty()) return path;
    const bool rooted = path[0] == L'\\' || path[0] == L'/' || (path.size() >= 2 && path[1] == L':');
    const std::wstring joined = rooted ? path : folder + (folder.empty() || folder.back() == L'\\' ? L"" : L"\\") + path;
    // GetFullPathNameW resolves "." and ".." and a root of the current
    // drive; relative parts are already joined to folder.
    DWORD size = GetFullPathNameW(joined.c_str(), 0, nullptr, nullptr);
    if (size == 0) return joined;
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(joined.c_str(), size, &full[0], nullptr);
    if (size == 0 || size >= full.size()) return joined;
    full.resize(size);
    return full;
}

std::wstring QuoteArgument(const std::wstring& text) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : text) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');  // before the closing quote
    quoted += L'"';
    return quoted;
}

LoaderOptions ReadLoaderCommandLine(const std::wstring& line, const std::wstring& currentFolder) {
    LoaderOptions options;
    const std::vector<Argument> arguments = SplitArguments(line);
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (SameIgnoringCase(arguments[i].value, L"-log")) {
            ++i;
        } else if (SameIgnoringCase(arguments[i].value, L"-lang")) {
            options.languageCode = platform::Narrow(arguments[i + 1].value);
            break;
        }
    }
    bool quietSwitch = false;
    size_t copied = arguments.empty() ? line.size() : arguments[0].begin;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& value = arguments[i].value;
        const bool hasNext = i + 1 < arguments.size();
        if (SameIgnoringCase(value, L"-s")) {
            options.silent = options.quiet = true;
        } else if (SameIgnoringCase(value, L"-quiet")) {
            // Passed on as well: setup.exe answers its questions itself.
            options.silent = quietSwitch = true;
        } else if (SameIgnoringCase(value, L"-passive")) {
            options.silent = options.passive = true;
        } else if (hasNext && SameIgnoringCase(value, L"-extract")) {
            // The loader's own: not passed on (setup.exe doesn't run then).
            options.extract = true;
            options.extractFolder = FullPathFrom(currentFolder, arguments[i + 1].value);
            copied = arguments[i + 1].end;
            ++i;
            continue;
        } else if (hasNext && (SameIgnoringCase(value, L"-log") || value == L"-instdir")) {
            // setup.exe runs in the unpacked folder: a relative log would be
            // written there and removed with it.
            const std::wstring full = FullPathFrom(currentFolder, arguments[i + 1].value);
            if (SameIgnoringCase(value, L"-log")) options.logPath = full;
            options.setupArguments.append(line, copied, arguments[i].end - copied);
            options.setupArguments += L' ';
            options.setupArguments += QuoteArgument(full);
            copied = arguments[i + 1].end;
            ++i;
            continue;
        }
        options.setupArguments.append(line, copied, arguments[i].end - copied);
        copied = arguments[i].end;
    }
    // "-quiet" shows no window, but the progress window of "-passive" waits
    // for nobody and stays.
    if (quietSwitch && !options.passive) options.quiet = true;
    // Leading blanks before the first argument are dropped.
    size_t start = 0;
    while (start < options.setupArguments.size() && IsBlank(options.setupArguments[start])) ++start;
    options.setupArguments.erase(0, start);
    return options;
}

}  // namespace loader
