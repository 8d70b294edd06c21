// Saves five shell links into a folder, either as the setup program does,
// through IPersistFile::Save ("file"), or by saving the same link object
// through IPersistStream::Save onto a file stream ("stream"). Both write the
// same bytes; under Wine the first also starts a helper process for every
// link (its menu builder). bench/profile times the two.
//
// Usage: shortcut_cost.exe file|stream FOLDER
// Exit code: 0, or 2 for a wrong command line, 3 when a link can't be saved.
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>

namespace {

HRESULT SaveThroughStream(IShellLinkA* link, const wchar_t* path) {
    IPersistStream* persist = nullptr;
    HRESULT result = link->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    if (FAILED(result)) return result;
    IStream* stream = nullptr;
    result = SHCreateStreamOnFileW(path, STGM_WRITE | STGM_CREATE | STGM_SHARE_EXCLUSIVE, &stream);
    if (SUCCEEDED(result)) {
        result = persist->Save(stream, TRUE);
        stream->Release();
    }
    persist->Release();
    return result;
}

HRESULT SaveThroughFile(IShellLinkA* link, const wchar_t* path) {
    IPersistFile* persist = nullptr;
    HRESULT result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
    if (FAILED(result)) return result;
    result = persist->Save(path, TRUE);
    persist->Release();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (strcmp(argv[1], "file") != 0 && strcmp(argv[1], "stream") != 0)) return 2;
    const bool stream = strcmp(argv[1], "stream") == 0;
    CoInitialize(nullptr);
    for (int i = 0; i < 5; ++i) {
        char path[MAX_PATH];
        wchar_t widePath[MAX_PATH];
        if (snprintf(path, sizeof path, "%s\\link%d.lnk", argv[2], i) >= MAX_PATH ||
            MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH) == 0)
            return 3;
        IShellLinkA* link = nullptr;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(&link))))
            return 3;
        link->SetPath("C:\\windows\\notepad.exe");
        link->SetDescription("");
        link->SetWorkingDirectory("%APPDATA%");
        const HRESULT saved = stream ? SaveThroughStream(link, widePath) : SaveThroughFile(link, widePath);
        link->Release();
        if (FAILED(saved)) return 3;
    }
    return 0;
}
