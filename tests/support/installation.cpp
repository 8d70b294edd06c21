#include "installation.h"

#include <objbase.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <cstdio>

#include "platform/handles.h"
#include "platform/wide_text.h"
#include "sandbox.h"

namespace testing_support {

std::string CopyRelease(const std::string& folder, const std::string& productVariant) {
    CopyTree(ReleaseDir(), folder);
    // The variant is copied after the tree so that it replaces the release's program; FALSE
    // permits the overwriting.
    if (!productVariant.empty())
        CopyFileW(platform::Wide(VariantsDir() + "\\" + productVariant + "\\Tavlo6.exe").c_str(),
                  platform::Wide(folder + "\\Tavlo6.exe").c_str(), FALSE);
    return folder;
}

RunResult RunSetup(const std::string& sourceFolder, const std::string& args,
                   std::vector<int> answers, DWORD settleMs) {
    RunOptions options;
    options.answers = std::move(answers);
    options.settleMs = settleMs;
    std::string command = "\"" + sourceFolder + "\\setup.exe\"";
    // The arguments are added as they are, so the caller must quote those that hold spaces.
    if (!args.empty()) command += " " + args;
    return RunProgram(command, options);
}

std::string DefaultInstallDir() {
    return RegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                    "ProgramFilesDir") + "\\Tavelon 6";
}

std::string PersonsDefaultInstallDir() {
    char folder[MAX_PATH] = {0};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder))) return std::string();
    return std::string(folder) + "\\Programs\\Tavelon 6";
}

std::string ShellFolder(const char* valueName) {
    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    // The seven characters include the space: "Common Desktop" is read from HKLM, "Desktop" from
    // HKCU.
    bool common = strncmp(valueName, "Common ", 7) == 0;
    return RegValue(common ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, key, valueName);
}

bool NewShellLink(platform::ComPtr<IShellLinkW>* link, platform::ComPtr<IPersistFile>* file) {
    // Runs on each call; where COM is already started on the thread it returns S_FALSE and the
    // code goes on.
    CoInitialize(nullptr);
    return SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      link->receive())) &&
           SUCCEEDED((*link)->QueryInterface(IID_IPersistFile, file->receive()));
}

LinkInfo ReadLink(const std::string& linkPath) {
    LinkInfo info;
    platform::ComPtr<IShellLinkW> link;
    platform::ComPtr<IPersistFile> file;
    if (!NewShellLink(&link, &file)) return info;
    if (FAILED(file->Load(platform::Wide(linkPath).c_str(), STGM_READ))) return info;
    const int size = MAX_PATH * 2;
    wchar_t text[size] = {0};
    // The raw path keeps environment variables unexpanded, as the link stores them.
    link->GetPath(text, size, nullptr, SLGP_RAWPATH);
    info.target = platform::Narrow(text);
    LPITEMIDLIST items = nullptr;
    // A link without an item list can succeed with a null pointer, hence the second test. The list
    // belongs to the caller, who frees it with CoTaskMemFree.
    if (SUCCEEDED(link->GetIDList(&items)) && items != nullptr) {
        wchar_t path[MAX_PATH] = {0};
        if (SHGetPathFromIDListW(items, path)) info.shellTarget = platform::Narrow(path);
        CoTaskMemFree(items);
    }
    // Emptied before each getter, so one that fails without writing leaves an empty field and not
    // the text of the field before.
    text[0] = L'\0';
    link->GetWorkingDirectory(text, size);
    info.workingFolder = platform::Narrow(text);
    text[0] = L'\0';
    link->GetArguments(text, size);
    info.arguments = platform::Narrow(text);
    text[0] = L'\0';
    link->GetDescription(text, size);
    info.description = platform::Narrow(text);
    text[0] = L'\0';
    int iconIndex = 0;
    link->GetIconLocation(text, size, &iconIndex);
    info.icon = platform::Narrow(text) + "," + std::to_string(iconIndex);
    link->GetShowCmd(&info.showCommand);
    info.loaded = true;
    return info;
}

std::string FileVersion(const std::string& path) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return "";
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return "";
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &len)) return "";
    char text[64];
    snprintf(text, sizeof text, "%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
             LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
             LOWORD(fixed->dwFileVersionLS));
    return text;
}

void KillProcesses(const char* exeName) {
    platform::KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return;
    PROCESSENTRY32 entry = {};
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL ok = Process32First(snapshot.get(), &entry); ok; ok = Process32Next(snapshot.get(), &entry)) {
        if (_stricmp(entry.szExeFile, exeName) != 0) continue;
        platform::KernelHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
        if (!process) continue;
        TerminateProcess(process.get(), 0);
        // TerminateProcess only starts the ending, so this waits up to five seconds for the
        // process to be gone. The wait is why SYNCHRONIZE is asked for above.
        WaitForSingleObject(process.get(), 5000);
    }
}

std::vector<std::string> LoggedRuns(const std::string& log) {
    std::vector<std::string> runs;
    for (const std::string& line : ReadLines(log)) {
        const size_t at = line.find("command line: ");
        if (at != std::string::npos) runs.push_back(line.substr(at + 14));
    }
    return runs;
}

}  // namespace testing_support
