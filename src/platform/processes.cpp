/*
 * Starts a program through CreateProcessW, holding wide copies of the texts in locals so that
 * their pointers stay valid during the call.
 */
#include "platform/processes.h"

#include <vector>

#include "platform/wide_text.h"

namespace platform {

KernelHandle StartProcess(const char* program, const std::string& commandLine, const char* folder,
                          bool inheritHandles) {
    // CreateProcessW may write into its command line.
    const std::wstring wide = Wide(commandLine);
    std::vector<wchar_t> writable(wide.begin(), wide.end());
    // The copied range leaves out the terminating NUL, so it is added here.
    writable.push_back(L'\0');
    const std::wstring wideProgram = program != nullptr ? Wide(program) : std::wstring();
    const std::wstring wideFolder = folder != nullptr ? Wide(folder) : std::wstring();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(program != nullptr ? wideProgram.c_str() : nullptr, writable.data(), nullptr,
                        nullptr, inheritHandles ? TRUE : FALSE, 0, nullptr,
                        folder != nullptr ? wideFolder.c_str() : nullptr, &startup, &started))
        return KernelHandle();
    // CreateProcessW hands back two handles: this owner closes the thread's on return, while the
    // process's goes to the caller.
    KernelHandle thread(started.hThread);
    return KernelHandle(started.hProcess);
}

}  // namespace platform
