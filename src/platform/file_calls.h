// The file-system calls that tests must be able to make fail. Production
// code calls through this table; a test swaps an entry and restores it.
#pragma once
#include <windows.h>

namespace platform {

struct FileCalls {
    BOOL(WINAPI* moveFileEx)(LPCSTR, LPCSTR, DWORD) = MoveFileExA;
};

FileCalls& Calls();

}  // namespace platform
