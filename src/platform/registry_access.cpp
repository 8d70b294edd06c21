/*
 * Reads, enumerates and writes registry keys and values, converting between the callers' UTF-8 and
 * the registry's UTF-16. The functions that read a value use fixed buffers and return empty text
 * on failure, so a caller can't tell a missing value from an empty one. Both public write
 * functions prepare the bytes and a log form of the data, then go through WriteValue, which
 * creates the key, stores the value and logs the outcome.
 */
#include "platform/registry_access.h"

#include "platform/format_text.h"
#include "platform/handles.h"
#include "platform/run_log.h"
#include "platform/wide_text.h"

std::string ReadRegString(HKEY root, const std::string& subkey, const std::string& valueName) {
    wchar_t buffer[MAX_PATH] = {0};
    platform::RegKey key;
    if (RegOpenKeyExW(root, platform::Wide(subkey).c_str(), 0, KEY_READ, key.receive()) !=
        ERROR_SUCCESS)
        return std::string();
    // The size is in bytes, 520 for 260 units; a larger value makes the query fail and reads as
    // empty.
    DWORD size = sizeof buffer;
    if (RegQueryValueExW(key.get(), platform::Wide(valueName).c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return std::string();
    // RegQueryValueExW adds no NUL when the stored data fills the buffer
    // exactly (a value stored without its NUL, or not a string at all): end
    // the text inside the buffer, at 259 characters.
    buffer[MAX_PATH - 1] = L'\0';
    return platform::Narrow(buffer);
}

// On success the caller owns the opened key and has to close it.
LONG OpenRegKey(HKEY root, const std::string& subkey, REGSAM access, HKEY* key) {
    return RegOpenKeyExW(root, platform::Wide(subkey).c_str(), 0, access, key);
}

// Deleting a subkey during a walk shifts the indexes of the rest. On false, *name keeps its old
// value.
bool EnumRegSubkey(HKEY root, DWORD index, std::string* name) {
    wchar_t text[512];
    if (RegEnumKeyW(root, index, text, 512) != ERROR_SUCCESS) return false;
    text[511] = L'\0';
    *name = platform::Narrow(text);
    return true;
}

std::string QueryRegText(HKEY key, const std::string& name) {
    wchar_t value[512] = {0};
    DWORD size = sizeof value - sizeof(wchar_t);  // the last unit keeps an unterminated value ended
    if (RegQueryValueExW(key, platform::Wide(name).c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
        return std::string();
    return platform::Narrow(value);
}

// Handles are compared by value, so a key opened below one of these roots gives "key".
const char* RootName(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return "HKLM";
    if (root == HKEY_CURRENT_USER) return "HKCU";
    if (root == HKEY_USERS) return "HKU";
    if (root == HKEY_CLASSES_ROOT) return "HKCR";
    return "key";
}

namespace {

// shown is only the log's form of the data. A failed create skips the store and keeps its error
// code in result, so the log line gives the cause of the step that failed.
bool WriteValue(HKEY root, const std::string& subkey, const char* valueName, DWORD type,
                const BYTE* data, DWORD size, const std::string& shown) {
    platform::RegKey key;
    LONG result = RegCreateKeyW(root, platform::Wide(subkey).c_str(), key.receive());
    const std::wstring wideName = valueName != nullptr ? platform::Wide(valueName) : std::wstring();
    if (result == ERROR_SUCCESS)
        result = RegSetValueExW(key.get(), valueName != nullptr ? wideName.c_str() : nullptr, 0, type,
                                data, size);
    const char* name = valueName != nullptr ? valueName : "(default)";
    if (result == ERROR_SUCCESS)
        runlog::Writef("registry value written: %s\\%s\\%s = %s", RootName(root), subkey.c_str(), name,
                       shown.c_str());
    else
        runlog::Writef("registry value NOT written: %s\\%s\\%s (%s)", RootName(root), subkey.c_str(),
                       name, runlog::ErrorText(static_cast<DWORD>(result)).c_str());
    return result == ERROR_SUCCESS;
}

}  // namespace

bool WriteRegString(HKEY root, const std::string& subkey, const char* valueName,
                    const std::string& data) {
    const std::wstring wide = platform::Wide(data);
    // The size counts bytes, NUL included: "abc" takes (3 + 1) * 2 = 8. The added quotes go to the
    // log only.
    return WriteValue(root, subkey, valueName, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                      static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)), '"' + data + '"');
}

bool WriteRegDword(HKEY root, const std::string& subkey, const char* valueName, DWORD data) {
    return WriteValue(root, subkey, valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                      sizeof data, platform::FormatText("%lu", static_cast<unsigned long>(data)));
}
