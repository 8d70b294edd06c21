#include "platform/processes.h"

#include <windows.h>

#include <vector>

#include "platform/handles.h"

namespace platform {

bool StartProcess(const char* application, const std::string& commandLine,
                  const char* currentFolder) {
    // CreateProcessA may write into its command line.
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(application, writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        currentFolder, &startup, &started))
        return false;
    KernelHandle process(started.hProcess);
    KernelHandle thread(started.hThread);
    return true;
}

}  // namespace platform
