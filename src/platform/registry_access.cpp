#include "platform/registry_access.h"

#include "platform/handles.h"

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

bool WriteRegString(HKEY root, const std::string& subkey, const char* valueName,
                    const std::string& data) {
    platform::RegKey key;
    if (RegCreateKeyA(root, subkey.c_str(), key.receive()) != ERROR_SUCCESS) return false;
    return RegSetValueExA(key.get(), valueName, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS;
}
