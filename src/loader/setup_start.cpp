/*
 * Starts setup.exe from the given folder, waits until it ends and reports its exit code or the
 * system error.
 */
#include "loader/setup_start.h"

#include "platform/handles.h"

namespace loader {

bool RunUnpackedSetup(const std::wstring& folder, const std::wstring& arguments, const std::wstring& bundle,
                      DWORD* exitCode, DWORD* error) {
    const std::wstring program = folder + L"\\setup.exe";
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    // Set before the start, because the child gets its copy of this process's environment when it
    // is created.
    SetEnvironmentVariableW(L"sfxname", bundle.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, so it gets a buffer that can be changed.
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
        *error = GetLastError();
        return false;
    }
    platform::KernelHandle processHandle(process.hProcess);
    platform::KernelHandle thread(process.hThread);
    WaitForSingleObject(processHandle.get(), INFINITE);
    if (!GetExitCodeProcess(processHandle.get(), exitCode)) {
        *error = GetLastError();
        return false;
    }
    return true;
}

}  // namespace loader
