/*
 * Reads version details from a file's resource through version.dll, which is loaded at run time.
 * Both readers build a VersionData, which finds the library's entry points and copies the whole
 * resource into memory, and then query it by path. A failure while loading leaves the data empty,
 * so that each query gives null and the reader returns false or an empty string.
 */
#include "platform/file_version.h"

#include <cwchar>
#include <vector>

#include "platform/system_library.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

typedef DWORD(WINAPI* GetFileVersionInfoSizeFn)(LPCWSTR, LPDWORD);
typedef BOOL(WINAPI* GetFileVersionInfoFn)(LPCWSTR, DWORD, DWORD, LPVOID);
typedef BOOL(WINAPI* VerQueryValueFn)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

template <typename Fn>
Fn Entry(const Module& library, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library.get(), name)));
}

// A file's whole version resource, and the library's query on it.
class VersionData {
public:
    explicit VersionData(const std::string& path) : m_library(LoadSystemLibrary("version.dll")) {
        if (!m_library) return;
        auto infoSize = Entry<GetFileVersionInfoSizeFn>(m_library, "GetFileVersionInfoSizeW");
        auto info = Entry<GetFileVersionInfoFn>(m_library, "GetFileVersionInfoW");
        m_query = Entry<VerQueryValueFn>(m_library, "VerQueryValueW");
        // Leaving here keeps m_data empty, which is what stops Query from calling a null m_query.
        if (infoSize == nullptr || info == nullptr || m_query == nullptr) return;
        DWORD handle = 0;
        const std::wstring wide = Wide(path);
        const DWORD size = infoSize(wide.c_str(), &handle);
        if (size == 0) return;
        m_data.resize(size);
        if (!info(wide.c_str(), 0, size, m_data.data())) m_data.clear();
    }

    // The value at subBlock and its size in bytes; null when there is none.
    const void* Query(const wchar_t* subBlock, UINT* size) const {
        if (m_data.empty()) return nullptr;
        void* value = nullptr;
        *size = 0;
        if (!m_query(m_data.data(), subBlock, &value, size)) return nullptr;
        // The pointer leads into m_data, so it is good only while this object lives.
        return value;
    }

private:
    Module m_library;
    VerQueryValueFn m_query = nullptr;
    std::vector<char> m_data;
};

}  // namespace

bool ReadFixedFileVersion(const std::string& path, DWORD* versionMS, DWORD* versionLS) {
    const VersionData data(path);
    UINT size = 0;
    auto fixed = static_cast<const VS_FIXEDFILEINFO*>(data.Query(L"\\", &size));
    if (fixed == nullptr || size < sizeof(VS_FIXEDFILEINFO)) return false;
    *versionMS = fixed->dwFileVersionMS;
    *versionLS = fixed->dwFileVersionLS;
    return true;
}

std::string ReadVersionString(const std::string& path, const char* name) {
    const VersionData data(path);
    UINT size = 0;
    auto translation = static_cast<const WORD*>(data.Query(L"\\VarFileInfo\\Translation", &size));
    if (translation == nullptr || size < 2 * sizeof(WORD)) return std::string();
    wchar_t subBlock[128];
    swprintf(subBlock, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1],
             Wide(name).c_str());
    // The size of a string value counts characters, its ending null among
    // them where the resource has one.
    auto text = static_cast<const wchar_t*>(data.Query(subBlock, &size));
    if (text == nullptr || size == 0) return std::string();
    return Narrow(text, wcsnlen(text, size));
}

}  // namespace platform
