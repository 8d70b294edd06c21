#include "base/command_line.h"

#include <windows.h>

#include "platform/paths.h"
#include "platform/wide_text.h"

bool ScanSilent(const ArgList& args) {
    for (size_t i = 1; i < args.size(); ++i)
        if (platform::EqualsNoCase(args[i], "-s")) return true;
    return false;
}

bool ScanPassive(const ArgList& args) {
    for (size_t i = 1; i < args.size(); ++i)
        if (platform::EqualsNoCase(args[i], "-passive")) return true;
    return false;
}

bool ScanQuiet(const ArgList& args) {
    for (size_t i = 1; i < args.size(); ++i)
        if (platform::EqualsNoCase(args[i], "-quiet")) return true;
    return false;
}

bool ScanCurrentUser(const ArgList& args) {
    for (size_t i = 1; i < args.size(); ++i)
        if (platform::EqualsNoCase(args[i], "-currentuser")) return true;
    return false;
}

bool ScanAllUsers(const ArgList& args) {
    for (size_t i = 1; i < args.size(); ++i)
        if (platform::EqualsNoCase(args[i], "-allusers")) return true;
    return false;
}

bool SwitchValue(const ArgList& args, const char* name, std::string* value) {
    for (size_t i = 1; i + 1 < args.size(); ++i)
        if (platform::EqualsNoCase(args[i], name)) {
            *value = args[i + 1];
            return true;
        }
    return false;
}

bool IsSelfDeleteMode(const ArgList& args) {
    // The size test comes first, so args[1] is never read from a shorter list.
    return args.size() >= 3 && args[1] == "-delself";
}

bool IsInstallerRole(const ArgList& args, const std::string& modulePath) {
    if (args.size() >= 2 && platform::EqualsNoCase(args[1], "-install")) return true;
    return platform::LowerAscii(modulePath).find("setup.exe") != std::string::npos;
}

bool QuietCloseRequested(const ArgList& args) {
    // A switch at position 1 doesn't count here: "-s" alone makes ScanSilent true but leaves this
    // false.
    for (size_t i = 2; i < args.size(); ++i)
        if (platform::EqualsNoCase(args[i], "/s") || platform::EqualsNoCase(args[i], "-s"))
            return true;
    return false;
}

std::string InstallFolderOf(const std::string& uninstallerPath) {
    // Computed here rather than by _splitpath: the run-time library's folder
    // buffer holds 255 characters, and a longer folder part comes back empty,
    // which would point the uninstall work at the current directory.
    std::string folder = platform::FolderPartWithSeparator(uninstallerPath);
    if (folder.empty() && uninstallerPath.size() >= 2 && uninstallerPath[1] == ':')
        folder = uninstallerPath.substr(0, 2);
    return folder;
}

namespace {
constexpr char kLogSwitch[] = "-log";
constexpr char kLanguageSwitch[] = "-lang";

// The argument after the first switch from position 1 on.
std::string ValueOf(const ArgList& args, const char* name) {
    for (size_t i = 1; i + 1 < args.size(); ++i)
        if (platform::EqualsNoCase(args[i], name)) return args[i + 1];
    return std::string();
}

// args without any switch of that name and the argument after it.
ArgList WithoutPair(const ArgList& args, const char* name) {
    ArgList kept;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0 && platform::EqualsNoCase(args[i], name)) {
            ++i;  // its value goes with it
            continue;
        }
        kept.push_back(args[i]);
    }
    return kept;
}
constexpr char kWaitSwitch[] = "-wait";
constexpr char kWaiterSwitch[] = "-waiter";
}  // namespace

std::string LogFileArgument(const ArgList& args) { return ValueOf(args, kLogSwitch); }

ArgList WithoutLogSwitch(const ArgList& args) { return WithoutPair(args, kLogSwitch); }

std::string LanguageArgument(const ArgList& args) {
    return ValueOf(WithoutLogSwitch(args), kLanguageSwitch);
}

ArgList WithoutLanguageSwitch(const ArgList& args) { return WithoutPair(args, kLanguageSwitch); }

bool WaitRequested(const ArgList& args) {
    for (size_t i = 1; i < args.size(); ++i)
        if (platform::EqualsNoCase(args[i], kWaitSwitch)) return true;
    return false;
}

namespace {

// A decimal number of at most 32 bits; false for anything else.
bool ReadNumber(const std::string& number, unsigned long* value) {
    // Ten digits are enough for 4294967295, and they can't overflow the 64-bit n below. Leading
    // zeros count towards the ten.
    if (number.empty() || number.size() > 10) return false;
    unsigned long long n = 0;
    for (char c : number) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    // Ten digits can still exceed 32 bits: 4294967296 is refused here.
    if (n > 0xFFFFFFFFull) return false;
    *value = static_cast<unsigned long>(n);
    return true;
}

// The position of the first "-waiter"; 0 when there is none.
size_t WaiterSwitchAt(const ArgList& args) {
    for (size_t i = 1; i < args.size(); ++i)
        if (platform::EqualsNoCase(args[i], kWaiterSwitch)) return i;
    // 0 can mean "none" because the search starts at 1.
    return 0;
}

}  // namespace

unsigned long WaiterProcessId(const ArgList& args) {
    const size_t at = WaiterSwitchAt(args);
    unsigned long pid = 0;
    if (at == 0 || at + 1 >= args.size() || !ReadNumber(args[at + 1], &pid)) return 0;
    return pid;
}

bool WaiterEvents(const ArgList& args, unsigned long* done, unsigned long* failed) {
    const size_t at = WaiterSwitchAt(args);
    // When only the second number is unreadable, *done has already been written, so the outputs
    // count only if the result is true.
    return at != 0 && at + 3 < args.size() && ReadNumber(args[at + 2], done) &&
           ReadNumber(args[at + 3], failed);
}

unsigned long WaiterRestartEvent(const ArgList& args) {
    unsigned long done = 0;
    unsigned long failed = 0;
    unsigned long restart = 0;
    const size_t at = WaiterSwitchAt(args);
    // The two earlier handles must be readable as well: "-waiter 812 96 100 104" gives 104, but
    // "-waiter 812 x 100 104" gives 0.
    if (!WaiterEvents(args, &done, &failed) || at + 4 >= args.size() || !ReadNumber(args[at + 4], &restart))
        return 0;
    return restart;
}

unsigned long ElevatedForProcessId(const ArgList& args) {
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        unsigned long pid = 0;
        if (platform::EqualsNoCase(args[i], "-elevated")) return ReadNumber(args[i + 1], &pid) ? pid : 0;
    }
    return 0;
}

ArgList SplitCommandLine(const std::string& line) {
    ArgList args;
    size_t i = 0;
    const size_t n = line.size();
    // Reads line[at] without a bounds check, so each use tests the position against n first.
    auto blank = [&](size_t at) { return line[at] == ' ' || line[at] == '\t'; };
    // The program path: no escapes, quotes only around it.
    std::string program;
    if (i < n && line[i] == '"') {
        ++i;
        while (i < n && line[i] != '"') program += line[i++];
        // Steps over the closing quote; without one, the path has taken the rest of the line.
        if (i < n) ++i;
    } else {
        while (i < n && !blank(i)) program += line[i++];
    }
    args.push_back(program);
    for (;;) {
        while (i < n && blank(i)) ++i;
        // Blanks at the end of the line add no empty argument, whereas a quoted "" does add one.
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !blank(i))) {
            // The run is counted before anything is written, because its meaning depends on
            // whether a quote follows it.
            size_t backslashes = 0;
            while (i < n && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < n && line[i] == '"') {
                // Three backslashes and a quote give 3 / 2 = 1 backslash, and the odd one left
                // makes the quote literal; with two, the quote opens or closes a part.
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                } else if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    // Skips the first quote of the pair; the increment after the branches skips
                    // the second.
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(backslashes, '\\');
                if (i < n && (quoted || !blank(i))) arg += line[i++];
            }
        }
        args.push_back(arg);
    }
    return args;
}

ArgList AllProcessArgs() { return SplitCommandLine(platform::Narrow(GetCommandLineW())); }

ArgList ProcessArgs() { return WithoutLanguageSwitch(WithoutLogSwitch(AllProcessArgs())); }
