// A stand-in for setup.exe inside a bundle: writes how it was started into
// the file that TAVELON_STANDIN_REPORT names (UTF-8, one "what: value" line
// each) and ends with the number after "-exit" (0 without). With
// TAVELON_STANDIN_TRY_MOVES set it plays a program of the person's that
// tries to move its folder and its own file away while it runs (from
// another current folder), reports the errors ("0" when a move worked) and
// moves back what it could move. With TAVELON_STANDIN_HOLD_MS it waits that
// long after writing its report (which then names its process id).
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdlib>
#include <string>

#include "platform/wide_text.h"

namespace {

// The buffer starts empty, so a call that writes nothing gives an empty folder line in the report.
std::wstring CurrentFolder() {
    wchar_t folder[MAX_PATH * 2] = L"";
    GetCurrentDirectoryW(MAX_PATH * 2, folder);
    return folder;
}

// The access list of path in the system's text form (SDDL).
std::wstring AccessList(const std::wstring& path) {
    // The system allocates the descriptor, which is why it is released with LocalFree below. The
    // text form is a second allocation of its own, released separately. A failure of either call
    // is reported as "?" and doesn't stop the rest of the report.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return L"?";
    LPWSTR text = nullptr;
    std::wstring result = L"?";
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        result = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return result;
}

std::wstring UserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return L"?";
    // Large enough for TOKEN_USER with the longest possible SID (68 bytes) behind it. The User.Sid
    // pointer leads into this same buffer, so the SID must be turned into text before the function
    // returns.
    unsigned char storage[256];
    DWORD size = 0;
    std::wstring result = L"?";
    LPWSTR text = nullptr;
    if (GetTokenInformation(token, TokenUser, storage, sizeof storage, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(storage)->User.Sid, &text)) {
        result = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return result;
}

// The error of moving from to to (0: moved, and moved back).
std::wstring TryMove(const std::wstring& from, const std::wstring& to) {
    if (!MoveFileW(from.c_str(), to.c_str())) return std::to_wstring(GetLastError());
    MoveFileW(to.c_str(), from.c_str());
    return L"0";
}

}  // namespace

int main() {
    const std::wstring line = GetCommandLineW();
    wchar_t report[MAX_PATH * 2] = L"";
    wchar_t sfx[MAX_PATH * 2] = L"(unset)";
    GetEnvironmentVariableW(L"TAVELON_STANDIN_REPORT", report, MAX_PATH * 2);
    GetEnvironmentVariableW(L"sfxname", sfx, MAX_PATH * 2);
    wchar_t module[MAX_PATH * 2] = L"";
    GetModuleFileNameW(nullptr, module, MAX_PATH * 2);
    const std::wstring folder = CurrentFolder();
    std::wstring text = L"command line: " + line + L"\r\nfolder: " + folder + L"\r\nmodule: " + module +
                        L"\r\nsfxname: " + sfx + L"\r\naccess: " + AccessList(folder) + L"\r\nuser: " + UserSid() +
                        L"\r\n";
    if (GetEnvironmentVariableW(L"TAVELON_STANDIN_TRY_MOVES", nullptr, 0) != 0) {
        SetCurrentDirectoryW(L"C:\\");
        text += L"move setup: " + TryMove(module, std::wstring(module) + L".moved") + L"\r\n";
        text += L"move folder: " + TryMove(folder, folder + L".moved") + L"\r\n";
        SetCurrentDirectoryW(folder.c_str());
    }
    wchar_t hold[16] = L"";
    GetEnvironmentVariableW(L"TAVELON_STANDIN_HOLD_MS", hold, 16);
    if (hold[0]) text += L"pid: " + std::to_wstring(GetCurrentProcessId()) + L"\r\n";
    if (report[0]) {
        const std::string bytes = platform::Narrow(text);
        HANDLE file = CreateFileW(report, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    if (hold[0]) Sleep(static_cast<DWORD>(_wtoi(hold)));
    const size_t at = line.find(L"-exit ");
    return at == std::wstring::npos ? 0 : _wtoi(line.c_str() + at + 6);
}
