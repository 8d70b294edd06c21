// The system calls that tests must be able to replace: to make one fail, or
// to wait for what a fixed delay only makes likely. Production code calls
// through this table; a test swaps an entry and restores it.
#pragma once
#include <windows.h>
#include <shlobj.h>

namespace platform {

struct SystemCalls {
    BOOL(WINAPI* moveFileEx)(LPCWSTR, LPCWSTR, DWORD) = MoveFileExW;
    // The copies of file placement: a test makes one fail part-way, as on a
    // full disk, which Wine can't easily be made to have.
    BOOL(WINAPI* copyFile)(LPCWSTR, LPCWSTR, BOOL) = CopyFileW;
    // The writes of the copies that replace installed files, for the same.
    BOOL(WINAPI* writeFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) = WriteFile;
    VOID(WINAPI* sleep)(DWORD) = Sleep;
    // The known folders of the current user and of all users: a test points
    // them at folders of its own without letting the shell rewrite its keys.
    HRESULT(WINAPI* folderPath)(HWND, int, HANDLE, DWORD, LPWSTR) = SHGetFolderPathW;
};

SystemCalls& Calls();

}  // namespace platform
