/*
 * Starts a process without waiting for it, and tells whether a process belongs to the same user as
 * this one. The two parts share no state. The user check reads the SID from each process's token
 * and compares the two, and a token that can't be read counts as a different user.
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
    // The range copied above leaves out the string's terminator, which CreateProcessW needs to
    // find the end.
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
    // Both returned handles are the caller's to close. The thread's is owned here just to be
    // released on return; the process's goes to the caller.
    KernelHandle thread(started.hThread);
    return KernelHandle(started.hProcess);
}

namespace {

// The user of a process's token, into buffer.
PSID TokenUserOf(HANDLE process, std::vector<BYTE>* buffer) {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return nullptr;
    KernelHandle token(raw);
    DWORD size = 0;
    // Asked without a buffer, the call fails but reports the size needed, since a SID varies in
    // length.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return nullptr;
    buffer->resize(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer->data(), size, &size)) return nullptr;
    // The SID lies inside buffer, so the pointer holds only while the caller keeps that vector
    // alive and unresized.
    return reinterpret_cast<TOKEN_USER*>(buffer->data())->User.Sid;
}

}  // namespace

bool RunsAsThisUser(HANDLE process) {
    std::vector<BYTE> own;
    std::vector<BYTE> other;
    const PSID ownUser = TokenUserOf(GetCurrentProcess(), &own);
    const PSID otherUser = TokenUserOf(process, &other);
    return ownUser != nullptr && otherUser != nullptr && EqualSid(ownUser, otherUser);
}

}  // namespace platform
