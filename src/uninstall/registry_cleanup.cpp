#include "uninstall/registry_cleanup.h"

#include <vector>

#include "base/product.h"
#include "platform/handles.h"
#include "platform/registry_access.h"
#include "platform/run_log.h"
#include "platform/wide_text.h"

namespace {

using platform::RegKey;

constexpr const char kFileExtsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
constexpr const char kApplicationValue[] = "Application";
constexpr const char kDefaultValue[] = "";  // a key's unnamed value

// The image types the product may have taken over, in the order they are
// given back.
constexpr const char* kImageTypes[] = {".bmp", ".dib", ".gif", ".jpg", ".jpeg", ".tif",
                                       ".tiff", ".png", ".cmp", ".tga", ".wpg"};

RegKey OpenKey(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (OpenRegKey(root, path, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return RegKey();
    return RegKey(key);
}

bool SubkeyName(HKEY key, DWORD index, std::string* name) { return EnumRegSubkey(key, index, name); }

// The value as text, whatever its length; false when it can't be read. The
// size is asked first so that a long value is not taken for missing: a long
// association still names the product, a long former one is given back whole.
bool ReadStringValue(HKEY key, const char* name, std::string* text) {
    text->clear();
    const std::wstring wideName = platform::Wide(name);
    DWORD size = 0;
    LONG result = RegQueryValueExW(key, wideName.c_str(), nullptr, nullptr, nullptr, &size);
    for (int attempt = 0; attempt < 3 && result == ERROR_SUCCESS; ++attempt) {
        // One spare NUL: a value stored without its terminator still ends.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
        DWORD read = size;
        result = RegQueryValueExW(key, wideName.c_str(), nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(buffer.data()), &read);
        if (result == ERROR_SUCCESS) {
            *text = platform::Narrow(buffer.data());
            return true;
        }
        // The value grew between the two calls: try again with its new size.
        if (result == ERROR_MORE_DATA) {
            size = read;
            result = ERROR_SUCCESS;
        }
    }
    return false;
}

// Gives one type key back its former application when the product holds it.
// True when the type named the product.
bool RestoreImageType(HKEY typeKey, const char* valueName) {
    std::string application;
    if (!ReadStringValue(typeKey, valueName, &application)) return false;
    if (application.find(product::kMainExe) == std::string::npos) return false;

    std::string former;
    if (ReadStringValue(typeKey, product::kOldHandlerValue, &former) && !former.empty()) {
        const std::wstring wide = platform::Wide(former);
        RegSetValueExW(typeKey, platform::Wide(valueName).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(wide.c_str()),
                       static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
        runlog::Writef("image type given back to \"%s\"", former.c_str());
    } else {
        RegDeleteValueW(typeKey, platform::Wide(valueName).c_str());
        runlog::Writef("image type association \"%s\" deleted", application.c_str());
    }
    RegDeleteValueW(typeKey, platform::Wide(product::kOldHandlerValue).c_str());  // a missing value is no error
    return true;
}

}  // namespace

bool DeleteKeyTree(HKEY root, const std::string& path) {
    // RegDeleteKeyW with an empty subkey deletes the open key itself, which
    // is never what a caller of this function means.
    if (path.empty()) return false;
    if (RegKey key = OpenKey(root, path)) {
        std::string name;
        for (DWORD index = 0; SubkeyName(key.get(), index, &name);) {
            ++index;
            // The deleted subkey's place is taken by the next one.
            if (DeleteKeyTree(key.get(), name)) --index;
        }
    }
    // Windows NT deletes only a key without subkeys: a stubborn subkey above
    // keeps this key too.
    return RegDeleteKeyW(root, platform::Wide(path).c_str()) == ERROR_SUCCESS;
}

void DeleteKeyIfNoSubkeys(HKEY root, const std::string& path) {
    if (path.empty()) return;
    DWORD subkeys = 0;
    {
        RegKey key = OpenKey(root, path);
        if (!key) return;
        std::string name;
        while (SubkeyName(key.get(), subkeys, &name)) ++subkeys;
    }
    if (subkeys == 0) RegDeleteKeyW(root, platform::Wide(path).c_str());
}

namespace {

// Deletes a key with its values (and subkeys) and logs what happened; a
// missing key is not worth a line.
void DeleteLoggedKey(HKEY root, const char* path) {
    RegKey existing;
    const bool existed = OpenRegKey(root, path, KEY_READ, existing.receive()) == ERROR_SUCCESS;
    existing.reset();
    const bool deleted = DeleteKeyTree(root, path);
    if (existed)
        runlog::Writef("registry key %s %s\\%s with its values", deleted ? "deleted:" : "NOT deleted:",
                       RootName(root), path);
}

void DeleteLoggedSubkey(HKEY root, const char* parent, const char* name) {
    RegKey key = OpenKey(root, parent);
    if (!key) return;
    RegKey existing;
    const bool existed =
        OpenRegKey(key.get(), name, KEY_READ, existing.receive()) == ERROR_SUCCESS;
    existing.reset();
    const LONG result = RegDeleteKeyW(key.get(), platform::Wide(name).c_str());
    if (!existed) return;
    if (result == ERROR_SUCCESS)
        runlog::Writef("registry key deleted: %s\\%s\\%s with its values", RootName(root), parent, name);
    else
        runlog::Writef("registry key NOT deleted: %s\\%s\\%s (%s)", RootName(root), parent, name,
                       runlog::ErrorText(static_cast<DWORD>(result)).c_str());
}

}  // namespace

namespace {

// The product key of a profile that registers a person's own installation
// ("Path"): that installation's own uninstaller removes it.
bool HoldsOwnInstallation(HKEY root) {
    return !ReadRegString(root, product::kProductKey, product::kPathValue).empty();
}

// A key that holds neither subkeys nor values: the person's "Uninstall" and
// "App Paths" keys, which the install may have been the first to make
// (Windows reads them when they are there).
void DeleteKeyIfEmpty(HKEY root, const char* path) {
    RegKey key = OpenKey(root, path);
    if (!key) return;
    DWORD subkeys = 0;
    DWORD values = 0;
    const bool empty = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                        &values, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                       subkeys == 0 && values == 0;
    key.reset();
    if (empty) RegDeleteKeyW(root, platform::Wide(path).c_str());
}

void RemovePersonsKeys() {
    DeleteLoggedKey(HKEY_CURRENT_USER, product::kProductKey);
    DeleteKeyIfNoSubkeys(HKEY_CURRENT_USER, product::kMakerKey);
    DeleteLoggedSubkey(HKEY_CURRENT_USER, product::kUninstallParentKey, product::kName);
    DeleteLoggedSubkey(HKEY_CURRENT_USER, product::kAppPathsKey, product::kMainExe);
    DeleteKeyIfEmpty(HKEY_CURRENT_USER, product::kUninstallParentKey);
    DeleteKeyIfEmpty(HKEY_CURRENT_USER, product::kAppPathsKey);
}

}  // namespace

void RemoveProductKeys(bool machineScope) {
    // A person's own installation has its keys under HKEY_CURRENT_USER
    // alone; nothing of all users' is its to remove, nor could it be.
    if (!machineScope) {
        RemovePersonsKeys();
        return;
    }
    // Every result is ignored: without the rights for a key, or when it is
    // missing, the cleanup goes on with the next.
    DeleteLoggedKey(HKEY_LOCAL_MACHINE, product::kProductKey);
    if (!HoldsOwnInstallation(HKEY_CURRENT_USER)) DeleteLoggedKey(HKEY_CURRENT_USER, product::kProductKey);
    DeleteKeyIfNoSubkeys(HKEY_LOCAL_MACHINE, product::kMakerKey);
    DeleteKeyIfNoSubkeys(HKEY_CURRENT_USER, product::kMakerKey);

    // The current user's profile is met here a second time and yields
    // nothing more; other users' profiles open only with administrative
    // rights and are skipped otherwise.
    std::string profile;
    for (DWORD index = 0; SubkeyName(HKEY_USERS, index, &profile); ++index) {
        RegKey key = OpenKey(HKEY_USERS, profile);
        if (!key || HoldsOwnInstallation(key.get())) continue;
        DeleteKeyTree(key.get(), product::kProductKey);
        DeleteKeyIfNoSubkeys(key.get(), product::kMakerKey);
    }

    DeleteLoggedKey(HKEY_CLASSES_ROOT, product::kDocumentType);

    DeleteLoggedSubkey(HKEY_LOCAL_MACHINE, product::kUninstallParentKey, product::kName);
    DeleteLoggedSubkey(HKEY_LOCAL_MACHINE, product::kAppPathsKey, product::kMainExe);
}

bool RestoreImageAssociations() {
    // The per-user choice, when the shell keeps one, is what Explorer uses;
    // otherwise the machine-wide classes are where the product wrote.
    const char* valueName = kApplicationValue;
    RegKey base = OpenKey(HKEY_CURRENT_USER, kFileExtsKey);
    if (!base) {
        base = OpenKey(HKEY_CLASSES_ROOT, "");  // a new handle to the root itself
        valueName = kDefaultValue;
    }
    if (!base) return false;

    bool changed = false;
    for (const char* type : kImageTypes) {
        RegKey typeKey = OpenKey(base.get(), type);
        if (typeKey && RestoreImageType(typeKey.get(), valueName)) changed = true;
    }
    return changed;
}
