#include "platform/file_version.h"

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

}  // namespace

bool ReadFixedFileVersion(const std::string& path, DWORD* versionMS, DWORD* versionLS) {
    const Module library = LoadSystemLibrary("version.dll");
    if (!library) return false;
    auto infoSize = Entry<GetFileVersionInfoSizeFn>(library, "GetFileVersionInfoSizeW");
    auto info = Entry<GetFileVersionInfoFn>(library, "GetFileVersionInfoW");
    auto query = Entry<VerQueryValueFn>(library, "VerQueryValueW");
    if (infoSize == nullptr || info == nullptr || query == nullptr) return false;

    DWORD handle = 0;
    const std::wstring wide = Wide(path);
    const DWORD size = infoSize(wide.c_str(), &handle);
    if (size == 0) return false;
    std::vector<char> data(size);
    if (!info(wide.c_str(), 0, size, data.data())) return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (!query(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
        fixed == nullptr || fixedSize < sizeof(VS_FIXEDFILEINFO))
        return false;
    *versionMS = fixed->dwFileVersionMS;
    *versionLS = fixed->dwFileVersionLS;
    return true;
}

}  // namespace platform
