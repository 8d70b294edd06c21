// In a file of its own: a test build links a seam of its own in its place
// (a consent prompt that the person declines, which Wine never shows).
#include <windows.h>
#include <shellapi.h>

#include "platform/elevation.h"
#include "platform/wide_text.h"

namespace platform {

ElevatedStart StartElevated(const std::string& program, const std::string& parameters, HWND owner,
                            KernelHandle* process) {
    const std::wstring file = Wide(program);
    const std::wstring tail = Wide(parameters);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // No zone check and no error box of the shell's own: the caller reports.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOZONECHECKS;
    info.hwnd = owner;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = tail.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return GetLastError() == ERROR_CANCELLED ? ElevatedStart::kDeclined : ElevatedStart::kFailed;
    process->reset(info.hProcess);
    return *process ? ElevatedStart::kStarted : ElevatedStart::kFailed;
}

}  // namespace platform
