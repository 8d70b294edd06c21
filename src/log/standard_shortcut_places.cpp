#include "log/standard_shortcut_places.h"

#include <windows.h>
#include <shlobj.h>

#include "base/product.h"
#include "platform/handles.h"
#include "platform/path_containment.h"
#include "platform/reparse_points.h"
#include "platform/system_calls.h"
#include "platform/wide_text.h"

namespace {

constexpr wchar_t kProfileListKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// A known folder as it is now, without creating it; empty when the shell
// has none.
std::string KnownFolder(int csidl) {
    wchar_t path[MAX_PATH] = {0};
    if (FAILED(platform::Calls().folderPath(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr,
                                            SHGFP_TYPE_CURRENT, path)))
        return std::string();
    return platform::Narrow(path);
}

// A string value of an open key, REG_EXPAND_SZ expanded; empty when missing.
std::string StringValue(HKEY key, const wchar_t* name) {
    wchar_t value[512] = {0};
    DWORD type = 0;
    DWORD size = sizeof value - sizeof(wchar_t);  // the last unit keeps it ended
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::string();
    if (type == REG_SZ) return platform::Narrow(value);
    wchar_t expanded[512] = {0};
    const DWORD n = ExpandEnvironmentStringsW(value, expanded, 512);
    return n == 0 || n > 512 ? std::string() : platform::Narrow(expanded);
}

// The profile's own folder as the system records it. The list is the same
// in both registry views; the 64-bit one is asked, since WOW64 may show the
// 32-bit program an empty copy.
std::string ProfileFolder(const std::wstring& sid) {
    platform::RegKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kProfileListKey) + L"\\" + sid).c_str(), 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.receive()) != ERROR_SUCCESS)
        return std::string();
    return StringValue(key.get(), L"ProfileImagePath");
}

// A folder named by the profile's own values, when it stays in the
// profile's folder without passing a link.
std::string TrustedInProfile(const std::string& folder, const std::string& profile) {
    if (folder.empty() || !platform::IsFullPath(folder)) return std::string();
    if (platform::LinkBelow(profile, folder)) return std::string();  // outside, or through a link
    return platform::FullPath(folder);
}

ShortcutPlaces OtherProfile(const std::wstring& sid) {
    ShortcutPlaces places;
    const std::string profile = ProfileFolder(sid);
    if (profile.empty() || !platform::IsFullPath(profile)) return places;
    platform::RegKey user;
    if (RegOpenKeyExW(HKEY_USERS, sid.c_str(), 0, KEY_QUERY_VALUE, user.receive()) != ERROR_SUCCESS)
        return places;
    platform::RegKey shellFolders;
    if (RegOpenKeyExW(user.get(), platform::Wide(product::kShellFoldersKey).c_str(), 0,
                      KEY_QUERY_VALUE, shellFolders.receive()) != ERROR_SUCCESS)
        return places;
    const auto value = [&](const char* name) {
        return TrustedInProfile(StringValue(shellFolders.get(), platform::Wide(name).c_str()), profile);
    };
    places.startup = value(product::kUserStartup);
    places.desktop = value(product::kUserDesktop);
    places.programs = value(product::kUserPrograms);
    return places;
}

}  // namespace

namespace {

// Whether a profile's product key registers a person's own installation
// ("Path"): its shortcuts are that installation's.
bool HoldsOwnInstallation(HKEY profile) {
    platform::RegKey key;
    if (RegOpenKeyExW(profile, platform::Wide(product::kProductKey).c_str(), 0, KEY_READ, key.receive()) !=
        ERROR_SUCCESS)
        return false;
    return !StringValue(key.get(), L"Path").empty();
}

}  // namespace

std::vector<ShortcutPlaces> StandardShortcutPlaces(bool machineScope) {
    std::vector<ShortcutPlaces> all;
    const ShortcutPlaces own = {KnownFolder(CSIDL_STARTUP), KnownFolder(CSIDL_DESKTOPDIRECTORY),
                                KnownFolder(CSIDL_PROGRAMS)};
    if (!machineScope) {
        all.push_back(own);
        return all;
    }
    all.push_back({KnownFolder(CSIDL_COMMON_STARTUP), KnownFolder(CSIDL_COMMON_DESKTOPDIRECTORY),
                   KnownFolder(CSIDL_COMMON_PROGRAMS)});
    if (!HoldsOwnInstallation(HKEY_CURRENT_USER)) all.push_back(own);
    for (const ShortcutPlaces& places : LoadedProfilesPlaces()) all.push_back(places);
    return all;
}

std::vector<ShortcutPlaces> LoadedProfilesPlaces() {
    std::vector<ShortcutPlaces> all;
    wchar_t sid[256];
    for (DWORD index = 0; RegEnumKeyW(HKEY_USERS, index, sid, 256) == ERROR_SUCCESS; ++index)
    {
        platform::RegKey profile;
        if (RegOpenKeyExW(HKEY_USERS, sid, 0, KEY_READ, profile.receive()) == ERROR_SUCCESS &&
            HoldsOwnInstallation(profile.get()))
            continue;
        all.push_back(OtherProfile(sid));
    }
    return all;
}
