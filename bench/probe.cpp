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
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const char* calls = argv[1];
    const char* source = argv[2];
    const char* target = argv[3];
    char from[MAX_PATH];
    char to[MAX_PATH];
    if (snprintf(from, sizeof from, "%s\\TavUnInst.log", source) >= MAX_PATH) return 3;
    FILE* manifest = fopen(from, "r");
    if (manifest == nullptr) return 3;
    CreateDirectoryA(target, nullptr);

    static const char kPrefix[] = "File Copy: ";
    const size_t prefixLength = sizeof kPrefix - 1;
    char line[512];
    int failed = 0;
    while (fgets(line, sizeof line, manifest) != nullptr) {
        size_t n = strlen(line);
        while (n > 0 && static_cast<unsigned char>(line[n - 1]) <= ' ') line[--n] = '\0';
        if (strncmp(line, kPrefix, prefixLength) != 0) continue;
        const char* name = line + prefixLength;
        if (snprintf(from, sizeof from, "%s\\%s", source, name) >= MAX_PATH ||
            snprintf(to, sizeof to, "%s\\%s", target, name) >= MAX_PATH) {
            ++failed;
            continue;
        }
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
        if (!CopyFileA(from, to, failIfExists)) ++failed;
    }
    fclose(manifest);
    return failed;
}
