// The floor copier with some of the calls that setup.exe makes for each
// file besides CopyFileA, chosen by letters, so that the cost of each can be
// measured on its own (bench/profile).
//
// Usage: probe.exe CALLS SOURCE_FOLDER INSTALL_FOLDER
// CALLS, any of (or "-" for none):
//   F  FindFirstFileA, FindNextFileA, FindClose on the source path
//   D  GetFileAttributesA on the install folder
//   S  GetFileAttributesA on the source path
//   P  GetFileAttributesA on the destination path (missing on a fresh install)
//   N  CopyFileA with its fail-if-exists flag on (instead of off)
// Exit code as the floor's.
#include "manifest_walk.h"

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
        const BOOL failIfExists = strchr(calls, 'N') != nullptr;
        return CopyFileA(from, to, failIfExists) != FALSE;
    });
    return failed < 0 ? 3 : failed;
}
