// The benchmark copiers' shared walk over the install manifest beside a
// payload: every "File Copy: " line, with its source and destination paths
// made. Plain C library calls only, so that a copier starts as fast as a
// small program can.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>

// Calls copy(from, to) for each "File Copy: " line of SOURCE\TavUnInst.log
// and returns how many copies failed or couldn't be named; -1 when the
// manifest can't be read. The install folder is made first.
template <typename Copy>
int WalkManifest(const char* source, const char* target, Copy copy) {
    char from[MAX_PATH];
    char to[MAX_PATH];
    if (snprintf(from, sizeof from, "%s\\TavUnInst.log", source) >= MAX_PATH) return -1;
    FILE* manifest = fopen(from, "r");
    if (manifest == nullptr) return -1;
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
            !copy(from, to))
            ++failed;
    }
    fclose(manifest);
    return failed;
}
