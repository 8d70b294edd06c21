// The floor of the benchmark: the least work that installs the payload.
// Reads the install manifest beside the payload and calls CopyFileA once for
// each "File Copy: " line, into the install folder; nothing else. Plain C
// library calls only, so that the program starts as fast as a small one can.
//
// Usage: floor.exe SOURCE_FOLDER INSTALL_FOLDER
// Exit code: the number of copies that failed (or could not be named), 2 for
// a wrong command line, 3 for a manifest that can't be read.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const char* source = argv[1];
    const char* target = argv[2];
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
            snprintf(to, sizeof to, "%s\\%s", target, name) >= MAX_PATH ||
            !CopyFileA(from, to, FALSE))
            ++failed;
    }
    fclose(manifest);
    return failed;
}
