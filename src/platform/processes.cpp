#include "platform/processes.h"

#include <vector>

namespace platform {

KernelHandle StartProcess(const char* program, const std::string& commandLine, const char* folder) {
    // CreateProcessA may write into its command line.
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(program, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, folder,
                        &startup, &started))
        return KernelHandle();
    KernelHandle thread(started.hThread);
    return KernelHandle(started.hProcess);
}

}  // namespace platform
