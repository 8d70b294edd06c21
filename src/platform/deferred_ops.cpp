#include "platform/deferred_ops.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/format_text.h"
#include "platform/paths.h"
#include "platform/registry_access.h"
#include "platform/run_log.h"
#include "platform/system_calls.h"
#include "platform/wide_text.h"

namespace {
constexpr wchar_t kWininit[] = L"WININIT.INI";
constexpr wchar_t kSection[] = L"rename";
constexpr DWORD kInitialSectionBuffer = 16384;

constexpr char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// Windows runs no longer command from the RunOnce key.
constexpr size_t kRunOnceCommandLimit = 260;

// Set once any operation has been taken by either mechanism.
bool g_registered = false;
bool g_signIn = false;
int g_signInCount = 0;

std::string CommandProcessor() {
    wchar_t system[MAX_PATH] = {0};
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::string();
    return platform::Narrow(system, n) + "\\cmd.exe";
}

// The command under a name of its own: this process's id and a count.
bool RegisterAtSignIn(const std::string& command) {
    if (command.empty()) return false;
    const std::string name = platform::FormatText("Tavelon 6 clean-up %lu-%d",
                                                  static_cast<unsigned long>(GetCurrentProcessId()), g_signInCount++);
    return WriteRegString(HKEY_CURRENT_USER, kRunOnceKey, name.c_str(), command);
}

}  // namespace

void DeferToNextSignIn(bool on) { g_signIn = on; }

std::string SignInCommand(const std::string& path, const std::string& source) {
    if (path.empty() || path.find('%') != std::string::npos || source.find('%') != std::string::npos)
        return std::string();
    const std::string processor = CommandProcessor();
    if (processor.empty()) return std::string();
    const std::string start = '"' + processor + "\" /d /c ";
    std::string command;
    if (!source.empty()) {
        command = start + "move /y \"" + source + "\" \"" + path + '"';
    } else if (platform::FolderExists(path)) {
        command = start + "rd \"" + path + '"';
    } else {
        // Quiet when another command took the file first.
        command = start + "del /f /q \"" + path + "\" 2>nul";
        // Its folder goes when this was its last file: the commands run in
        // no set order, so the folder's own command may have run first.
        const std::string folder = platform::ParentFolder(path);
        const std::string withFolder = command + " & rd \"" + folder + "\" 2>nul";
        if (!folder.empty() && withFolder.size() < kRunOnceCommandLimit) command = withFolder;
    }
    return command.size() < kRunOnceCommandLimit ? command : std::string();
}

bool AppendWininitEntry(const std::string& key, const std::string& value) {
    // GetPrivateProfileSection returns size - 2 when the section doesn't
    // fit; grow until it does so that no earlier entry is cut or lost.
    std::vector<wchar_t> buffer(kInitialSectionBuffer);
    DWORD n;
    for (;;) {
        std::fill(buffer.begin(), buffer.end(), L'\0');
        n = GetPrivateProfileSectionW(kSection, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      kWininit);
        if (n + 2 < buffer.size()) break;
        if (buffer.size() >= (64u << 20)) return false;  // not a plausible section
        buffer.resize(buffer.size() * 2);
    }
    const std::wstring entry = platform::Wide(key + "=" + value);
    buffer.resize(n);
    buffer.insert(buffer.end(), entry.begin(), entry.end());
    buffer.push_back(L'\0');
    buffer.push_back(L'\0');
    return WritePrivateProfileSectionW(kSection, buffer.data(), kWininit) != FALSE;
}

// An empty path names no file. The system refuses it, but WININIT.INI
// would take "NUL=" with nothing after it and report success.
bool DeleteAtRestart(const std::string& path) {
    if (path.empty()) return false;
    if (g_signIn) {
        const bool taken = RegisterAtSignIn(SignInCommand(path));
        g_registered = g_registered || taken;
        runlog::Writef("deletion at the next sign-in %s: %s", taken ? "registered" : "NOT registered", path.c_str());
        return taken;
    }
    const bool taken =
        platform::Calls().moveFileEx(platform::Wide(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ||
        AppendWininitEntry("NUL", path);
    g_registered = g_registered || taken;
    runlog::Writef("deletion at the next start of Windows %s: %s", taken ? "registered" : "NOT registered",
                   path.c_str());
    return taken;
}

bool RenameAtRestart(const std::string& target, const std::string& source) {
    if (target.empty() || source.empty()) return false;
    if (g_signIn) {
        const bool taken = RegisterAtSignIn(SignInCommand(target, source));
        g_registered = g_registered || taken;
        runlog::Writef("move at the next sign-in %s: %s to %s", taken ? "registered" : "NOT registered",
                       source.c_str(), target.c_str());
        return taken;
    }
    const bool taken =
        platform::Calls().moveFileEx(platform::Wide(source).c_str(), platform::Wide(target).c_str(),
                                      MOVEFILE_DELAY_UNTIL_REBOOT) ||
        AppendWininitEntry(target, source);
    g_registered = g_registered || taken;
    runlog::Writef("rename at the next start of Windows %s: %s to %s",
                   taken ? "registered" : "NOT registered", source.c_str(), target.c_str());
    return taken;
}

bool ReplaceAtRestart(const std::string& target, const std::string& source) {
    if (g_signIn) return RenameAtRestart(target, source);
    return DeleteAtRestart(target) && RenameAtRestart(target, source);
}

bool RestartOperationsRegistered() { return g_registered; }
