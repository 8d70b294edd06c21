// Prints the target and working folder of each shortcut file named on the
// command line, one "link -> target (in folder)" line each, for the demo's
// report.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <cstdio>

int main(int argc, char** argv) {
    CoInitialize(nullptr);
    for (int i = 1; i < argc; ++i) {
        IShellLinkA* link = nullptr;
        IPersistFile* file = nullptr;
        char target[MAX_PATH] = "?";
        char folder[MAX_PATH] = "";
        wchar_t wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, argv[i], -1, wide, MAX_PATH);
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IShellLinkA, reinterpret_cast<void**>(&link))) &&
            SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
            SUCCEEDED(file->Load(wide, STGM_READ))) {
            link->GetPath(target, sizeof target, nullptr, SLGP_RAWPATH);
            link->GetWorkingDirectory(folder, sizeof folder);
        }
        if (file != nullptr) file->Release();
        if (link != nullptr) link->Release();
        printf("%s\n      -> %s%s%s%s\n", argv[i], target, *folder ? "  (working folder " : "",
               folder, *folder ? ")" : "");
    }
    return 0;
}
