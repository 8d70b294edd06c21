#include "platform/deferred_ops.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/run_log.h"
#include "platform/system_calls.h"
#include "platform/wide_text.h"

namespace {
constexpr wchar_t kWininit[] = L"WININIT.INI";
constexpr wchar_t kSection[] = L"rename";
constexpr DWORD kInitialSectionBuffer = 16384;

// Set once any operation has been taken by either mechanism.
bool g_registered = false;
}  // namespace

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
    const bool taken =
        platform::Calls().moveFileEx(platform::Wide(source).c_str(), platform::Wide(target).c_str(),
                                      MOVEFILE_DELAY_UNTIL_REBOOT) ||
        AppendWininitEntry(target, source);
    g_registered = g_registered || taken;
    runlog::Writef("rename at the next start of Windows %s: %s to %s",
                   taken ? "registered" : "NOT registered", source.c_str(), target.c_str());
    return taken;
}

bool RestartOperationsRegistered() { return g_registered; }
