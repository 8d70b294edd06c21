// The floor copier with some of the calls that setup.exe makes for each
// file, chosen by letters, so that the cost of each can be measured on its
// own (bench/profile). Placement now copies through handles as H does (on
// its two workers), from a listing of the source and install folders; the
// GetFileAttributesA probes are the calls of the placement before it.
//
// Usage: probe.exe CALLS SOURCE_FOLDER INSTALL_FOLDER
// CALLS, any of (or "-" for none):
//   F  FindFirstFileA, FindNextFileA, FindClose on the source path
//   D  GetFileAttributesA on the install folder
//   S  GetFileAttributesA on the source path
//   P  GetFileAttributesA on the destination path (missing on a fresh install)
//   N  CopyFileA with its fail-if-exists flag on (instead of off)
//   H  instead of CopyFileA, a copy as placement makes it: the source
//      opened for sequential reading, the destination made new with delete
//      access, the bytes through a 68 KB buffer, then the source's
//      last-write time and attributes set through the handle
// Exit code as the floor's.
#include "manifest_walk.h"

namespace {

bool CopyThroughHandles(const char* from, const char* to) {
    static char buffer[68 * 1024];
    HANDLE source = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (source == INVALID_HANDLE_VALUE) return false;
    FILE_BASIC_INFO basic = {};
    GetFileInformationByHandleEx(source, FileBasicInfo, &basic, sizeof basic);
    HANDLE target = CreateFileA(to, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = target != INVALID_HANDLE_VALUE;
    DWORD done = 0;
    while (ok && ReadFile(source, buffer, sizeof buffer, &done, nullptr) && done > 0) {
        DWORD written = 0;
        ok = WriteFile(target, buffer, done, &written, nullptr) && written == done;
    }
    if (ok) {
        basic.CreationTime.QuadPart = 0;
        basic.LastAccessTime.QuadPart = 0;
        basic.ChangeTime.QuadPart = 0;
        SetFileInformationByHandle(target, FileBasicInfo, &basic, sizeof basic);
    }
    if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
    CloseHandle(source);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const char* calls = argv[1];
    const char* target = argv[3];
    const int failed = WalkManifest(argv[2], target, [calls, target](const char* from, const char* to) {
        if (strchr(calls, 'F') != nullptr) {
            WIN32_FIND_DATAA found;
            HANDLE search = FindFirstFileA(from, &found);
            if (search != INVALID_HANDLE_VALUE) {
                FindNextFileA(search, &found);
                FindClose(search);
            }
        }
        if (strchr(calls, 'D') != nullptr) GetFileAttributesA(target);
        if (strchr(calls, 'S') != nullptr) GetFileAttributesA(from);
        if (strchr(calls, 'P') != nullptr) GetFileAttributesA(to);
        if (strchr(calls, 'H') != nullptr) return CopyThroughHandles(from, to);
        const BOOL failIfExists = strchr(calls, 'N') != nullptr;
        return CopyFileA(from, to, failIfExists) != FALSE;
    });
    return failed < 0 ? 3 : failed;
}
