// Loads libraries by name as a program would, under one of the library
// search settings of src/platform/system_library.h, and writes for each name
// the file that was loaded (or "-").
// Usage: load_libraries plain|restricted|older|system RESULTFILE NAME...
//   plain       LoadLibraryA, with the system's default search
//   restricted  LoadLibraryA after RestrictLibrarySearch
//   older       LoadLibraryA after RestrictLibrarySearchOfOlderSystems
//   system      LoadSystemLibrary
// It imports only kernel32 and the C run-time library, so that nothing but
// these calls loads any of the named libraries.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/system_library.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const char* mode = argv[1];
    if (strcmp(mode, "restricted") == 0) platform::RestrictLibrarySearch();
    if (strcmp(mode, "older") == 0) platform::RestrictLibrarySearchOfOlderSystems();
    FILE* result = fopen(argv[2], "w");
    if (result == nullptr) return 2;
    for (int i = 3; i < argc; ++i) {
        HMODULE library = strcmp(mode, "system") == 0 ? platform::LoadSystemLibrary(argv[i]).release()
                                                      : LoadLibraryA(argv[i]);
        char path[MAX_PATH] = "-";
        if (library != nullptr) GetModuleFileNameA(library, path, MAX_PATH);
        fprintf(result, "%s %s\n", argv[i], path);
    }
    fclose(result);
    return 0;
}
