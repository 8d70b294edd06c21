// The floor copier followed by the shell calls that every install of the
// product must make as setup.exe does: COM started for a single-threaded
// apartment by CoInitialize, then five shell links to installed files, each
// made through IShellLinkA and saved through IPersistFile::Save. No log, no
// registry, no checks. What this costs over the floor bounds from below what
// any program that copies with CopyFileA and saves its links this way can
// reach on the machine (under Wine, the COM start-up and the saves are far
// dearer than on Windows).
//
// Usage: bound.exe SOURCE_FOLDER INSTALL_FOLDER LINK_FOLDER
// Exit code: as the floor's, or 4 when a link can't be saved.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include "manifest_walk.h"

namespace {

bool SaveLink(const char* target, const char* workingFolder, const char* linkPath) {
    wchar_t widePath[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, MAX_PATH) == 0) return false;
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* file = nullptr;
    HRESULT hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr)) {
        link->SetPath(target);
        link->SetDescription("");
        if (workingFolder != nullptr) link->SetWorkingDirectory(workingFolder);
        hr = file->Save(widePath, TRUE);
        file->Release();
    }
    link->Release();
    return SUCCEEDED(hr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const char* install = argv[2];
    const char* links = argv[3];
    const int failed = WalkManifest(argv[1], install, [](const char* from, const char* to) {
        return CopyFileA(from, to, FALSE) != FALSE;
    });
    if (failed < 0) return 3;

    CoInitialize(nullptr);
    CreateDirectoryA(links, nullptr);
    static const struct {
        const char* file;
        const char* link;
        const char* workingFolder;
    } kLinks[] = {
        {"Tavlo6.exe", "Tavelon 6", "%APPDATA%"},
        {"Tavlo6Man.chm", "Tavelon 6 Help", nullptr},
        {"readme.txt", "Read about Tavelon 6", nullptr},
        {"TavUnInst.exe", "Uninstall Tavelon 6", nullptr},
        {"Tavlo6.exe", "Tavelon 6 (desktop)", "%APPDATA%"},
    };
    for (const auto& item : kLinks) {
        char target[MAX_PATH];
        char linkPath[MAX_PATH];
        if (snprintf(target, sizeof target, "%s\\%s", install, item.file) >= MAX_PATH ||
            snprintf(linkPath, sizeof linkPath, "%s\\%s.lnk", links, item.link) >= MAX_PATH ||
            !SaveLink(target, item.workingFolder, linkPath))
            return 4;
    }
    return failed;
}
