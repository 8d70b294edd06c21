#include "platform/deferred_ops.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/run_log.h"
#include "platform/system_calls.h"

namespace {
constexpr char kWininit[] = "WININIT.INI";
constexpr char kSection[] = "rename";
constexpr DWORD kInitialSectionBuffer = 16384;

// Set once any operation has been taken by either mechanism.
bool g_registered = false;
}  // namespace

bool AppendWininitEntry(const std::string& key, const std::string& value) {
    // GetPrivateProfileSectionA returns size - 2 when the section doesn't
    // fit; grow until it does so that no earlier entry is cut or lost.
    std::vector<char> buffer(kInitialSectionBuffer);
    DWORD n;
    for (;;) {
        std::fill(buffer.begin(), buffer.end(), '\0');
        n = GetPrivateProfileSectionA(kSection, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      kWininit);
        if (n + 2 < buffer.size()) break;
        if (buffer.size() >= (64u << 20)) return false;  // not a plausible section
        buffer.resize(buffer.size() * 2);
    }
    std::string entry = key + "=" + value;
    buffer.resize(n);
    buffer.insert(buffer.end(), entry.begin(), entry.end());
    buffer.push_back('\0');
    buffer.push_back('\0');
    return WritePrivateProfileSectionA(kSection, buffer.data(), kWininit) != FALSE;
}

// An empty path names no file. The system refuses it, but WININIT.INI
// would take "NUL=" with nothing after it and report success.
bool DeleteAtRestart(const std::string& path) {
    if (path.empty()) return false;
    const bool taken =
        platform::Calls().moveFileEx(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ||
        AppendWininitEntry("NUL", path);
    g_registered = g_registered || taken;
    runlog::Writef("deletion at the next start of Windows %s: %s", taken ? "registered" : "NOT registered",
                   path.c_str());
    return taken;
}

bool RenameAtRestart(const std::string& target, const std::string& source) {
    if (target.empty() || source.empty()) return false;
    const bool taken =
        platform::Calls().moveFileEx(source.c_str(), target.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT) ||
        AppendWininitEntry(target, source);
    g_registered = g_registered || taken;
    runlog::Writef("rename at the next start of Windows %s: %s to %s",
                   taken ? "registered" : "NOT registered", source.c_str(), target.c_str());
    return taken;
}

bool RestartOperationsRegistered() { return g_registered; }
