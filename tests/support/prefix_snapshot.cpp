#include "prefix_snapshot.h"

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <cstdio>

#include "platform/handles.h"

namespace testing_support {

namespace {

// What a snapshot leaves out.
const char* const kSkippedKeys[] = {
    // Seen through the 32-bit view, under the names a 32-bit program uses.
    "HKLM\\SOFTWARE\\Wow6432Node",
    // Volatile: the hardware hive is rebuilt at every start, as on Windows.
    "HKLM\\HARDWARE",
    // The first window of a session starts Wine's display driver, which
    // registers the display adapter and the monitor afresh: their device
    // keys, their modes (which the current hardware profile holds, and
    // nothing else), the interfaces, the names of their classes, time
    // stamps, and a counter of the driver's starts.
    "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Video",
    "HKLM\\SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current\\System",
    "HKLM\\SYSTEM\\CurrentControlSet\\Control\\DeviceClasses",
    "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}",
    "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96E-E325-11CE-BFC1-08002BE10318}",
    "HKLM\\SYSTEM\\CurrentControlSet\\Enum\\DISPLAY",
    "HKLM\\SYSTEM\\CurrentControlSet\\Control\\ServiceCurrent",
    // The same first window caches the system parameters for the session.
    "HKCU\\Software\\Wine\\Temporary System Parameters",
};

const char* const kSkippedFiles[] = {
    "C:\\src",      // the tests' copy of the release
    "C:\\tavtest",  // TempFolder's folders
};

template <size_t N>
bool IsSkipped(const std::string& path, const char* const (&table)[N]) {
    for (const char* skipped : table)
        if (_stricmp(path.c_str(), skipped) == 0) return true;
    return false;
}

std::string Hex(const BYTE* data, DWORD size) {
    std::string text;
    char two[3];
    for (DWORD i = 0; i < size; ++i) {
        snprintf(two, sizeof two, "%02x", data[i]);
        text += two;
    }
    return text;
}

std::string ValueText(DWORD type, const BYTE* data, DWORD size) {
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: {
        std::string text(reinterpret_cast<const char*>(data), size);
        while (!text.empty() && text.back() == '\0') text.pop_back();
        std::replace(text.begin(), text.end(), '\0', '|');
        return (type == REG_SZ ? "sz:" : type == REG_EXPAND_SZ ? "expand:" : "multi:") + text;
    }
    default: {
        char prefix[16];
        snprintf(prefix, sizeof prefix, "t%lu:", type);
        return prefix + Hex(data, size);
    }
    }
}

// A registry link (such as CurrentControlSet) is recorded, not followed:
// its target is walked under its own name.
bool IsLink(HKEY key) {
    DWORD type = 0;
    return RegQueryValueExA(key, "SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
           type == REG_LINK;
}

void WalkKey(HKEY key, const std::string& name, REGSAM view, PrefixSnapshot* out) {
    if (IsSkipped(name, kSkippedKeys)) return;
    if (IsLink(key)) {
        (*out)[name] = "link";
        return;
    }
    (*out)[name] = "key";

    DWORD maxName = 0, maxData = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName,
                     &maxData, nullptr, nullptr);
    std::vector<char> valueName(maxName + 2);
    std::vector<BYTE> data(maxData + 2);
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = static_cast<DWORD>(valueName.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        LONG r = RegEnumValueA(key, i, valueName.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
        if (r == ERROR_MORE_DATA) {  // grew since the query: try this index again
            valueName.resize(valueName.size() * 2 + 256);
            data.resize(data.size() * 2 + 256);
            --i;
            continue;
        }
        if (r != ERROR_SUCCESS) break;
        (*out)[name + " [" + std::string(valueName.data(), nameSize) + "]"] = ValueText(type, data.data(), dataSize);
    }

    std::vector<std::string> subkeys;
    char sub[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof sub;
        if (RegEnumKeyExA(key, i, sub, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subkeys.emplace_back(sub, size);
    }
    for (const std::string& s : subkeys) {
        platform::RegKey child;
        if (RegOpenKeyExA(key, s.c_str(), REG_OPTION_OPEN_LINK, KEY_READ | view, child.receive()) != ERROR_SUCCESS) {
            (*out)[name + "\\" + s] = "unreadable";
            continue;
        }
        WalkKey(child.get(), name + "\\" + s, view, out);
    }
}

void WalkRoot(HKEY root, const char* path, const std::string& name, REGSAM view, PrefixSnapshot* out) {
    platform::RegKey key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ | view, key.receive()) == ERROR_SUCCESS)
        WalkKey(key.get(), name, view, out);
}

std::string CurrentUserSid() {
    platform::KernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive())) return "";
    BYTE buffer[256];
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size)) return "";
    char* text = nullptr;
    if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) return "";
    std::string sid = text;
    LocalFree(text);
    return sid;
}

std::string FileDigest(const std::string& path, const WIN32_FIND_DATAA& found) {
    platform::KernelHandle file(CreateFileA(path.c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return "unreadable";
    // FNV-1a over the content.
    unsigned long long hash = 14695981039346656037ull;
    BYTE buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        for (DWORD i = 0; i < read; ++i) hash = (hash ^ buffer[i]) * 1099511628211ull;
    // The attributes a removal clears before deleting count as a change too.
    const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    char text[80];
    snprintf(text, sizeof text, "%lu bytes, %016llx, attributes %lx", found.nFileSizeLow, hash,
             found.dwFileAttributes & kept);
    return text;
}

void WalkFolder(const std::string& folder, PrefixSnapshot* out) {
    WIN32_FIND_DATAA found;
    platform::FindHandle find(FindFirstFileA((folder + "\\*").c_str(), &found));
    if (!find) return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        if (IsSkipped(path, kSkippedFiles)) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // C:\windows' folders are links to the shared template prefix.
            if (_stricmp(folder.c_str(), "C:\\windows") == 0) continue;
            (*out)[path] = "folder";
            WalkFolder(path, out);
        } else {
            (*out)[path] = FileDigest(path, found);
        }
    } while (FindNextFileA(find.get(), &found));
}

}  // namespace

PrefixSnapshot TakePrefixSnapshot() {
    PrefixSnapshot snapshot;
    WalkRoot(HKEY_LOCAL_MACHINE, "", "HKLM", KEY_WOW64_64KEY, &snapshot);
    WalkRoot(HKEY_LOCAL_MACHINE, "SOFTWARE", "HKLM32\\SOFTWARE", KEY_WOW64_32KEY, &snapshot);
    WalkRoot(HKEY_CURRENT_USER, "", "HKCU", 0, &snapshot);
    // The current user's own hive is walked as HKCU.
    const std::string self = CurrentUserSid();
    char sub[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof sub;
        if (RegEnumKeyExA(HKEY_USERS, i, sub, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (_stricmp(sub, self.c_str()) == 0) continue;
        WalkRoot(HKEY_USERS, sub, std::string("HKU\\") + sub, 0, &snapshot);
    }
    WalkFolder("C:", &snapshot);
    return snapshot;
}

PrefixSnapshot TakeFileSnapshot(const std::string& folder) {
    PrefixSnapshot snapshot;
    WalkFolder(folder, &snapshot);
    return snapshot;
}

std::vector<std::string> CompareSnapshots(const PrefixSnapshot& before, const PrefixSnapshot& after) {
    std::vector<std::string> lines;
    for (const auto& entry : before) {
        auto found = after.find(entry.first);
        if (found == after.end())
            lines.push_back("- " + entry.first);
        else if (found->second != entry.second)
            lines.push_back("~ " + entry.first);
    }
    for (const auto& entry : after)
        if (before.count(entry.first) == 0) lines.push_back("+ " + entry.first);
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace testing_support
