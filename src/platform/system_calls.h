// The system calls that tests must be able to replace: to make one fail, or
// to wait for what a fixed delay only makes likely. Production code calls
// through this table; a test swaps an entry and restores it.
#pragma once
#include <windows.h>

namespace platform {

struct SystemCalls {
    BOOL(WINAPI* moveFileEx)(LPCSTR, LPCSTR, DWORD) = MoveFileExA;
    VOID(WINAPI* sleep)(DWORD) = Sleep;
};

SystemCalls& Calls();

}  // namespace platform
