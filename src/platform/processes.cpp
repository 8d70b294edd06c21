#include "platform/processes.h"
#include "platform/wide_text.h"


namespace platform {

KernelHandle StartProcess(const char* program, const std::string& commandLine, const char* folder) {
    // CreateProcessW may write into its command line.
    std::wstring writable = Wide(commandLine);
    writable.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    const std::wstring programW = program ? Wide(program) : std::wstring();
    const std::wstring folderW = folder ? Wide(folder) : std::wstring();
    if (!CreateProcessW(program ? programW.c_str() : nullptr, &writable[0], nullptr, nullptr, FALSE,
                        0, nullptr, folder ? folderW.c_str() : nullptr, &startup, &started))
        return KernelHandle();
    KernelHandle thread(started.hThread);
    return KernelHandle(started.hProcess);
}

}  // namespace platform
