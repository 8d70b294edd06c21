#include "platform/registry_access.h"

#include "platform/handles.h"
#include "platform/run_log.h"

std::string ReadRegString(HKEY root, const std::string& subkey, const std::string& valueName) {
    char buffer[MAX_PATH] = {0};
    platform::RegKey key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, key.receive()) != ERROR_SUCCESS)
        return std::string();
    DWORD size = MAX_PATH;
    if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return std::string();
    // RegQueryValueExA adds no NUL when the stored data fills the buffer
    // exactly (a value stored without its NUL, or not a string at all): end
    // the text inside the buffer, at 259 characters.
    buffer[MAX_PATH - 1] = '\0';
    return buffer;
}

const char* RootName(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return "HKLM";
    if (root == HKEY_CURRENT_USER) return "HKCU";
    if (root == HKEY_USERS) return "HKU";
    if (root == HKEY_CLASSES_ROOT) return "HKCR";
    return "key";
}

namespace {

bool WriteValue(HKEY root, const std::string& subkey, const char* valueName, DWORD type,
                const BYTE* data, DWORD size, const std::string& shown) {
    platform::RegKey key;
    LONG result = RegCreateKeyA(root, subkey.c_str(), key.receive());
    if (result == ERROR_SUCCESS) result = RegSetValueExA(key.get(), valueName, 0, type, data, size);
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
    return WriteValue(root, subkey, valueName, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                      static_cast<DWORD>(data.size() + 1), '"' + data + '"');
}

bool WriteRegDword(HKEY root, const std::string& subkey, const char* valueName, DWORD data) {
    char shown[16];
    wsprintfA(shown, "%lu", static_cast<unsigned long>(data));
    return WriteValue(root, subkey, valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                      sizeof data, shown);
}
