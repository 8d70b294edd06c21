// Stands in for the web browser: appends the address it was asked to open
// to C:\browser-record.txt, and the folder it was started in (the current
// folder of the program that opened the address) to
// C:\browser-folders.txt, so that tests see what the shell opened without
// any network.
#include <windows.h>

#include <cstdio>

namespace {

void AppendLine(const char* path, const char* line) {
    FILE* f = fopen(path, "a");
    if (f == nullptr) return;
    fprintf(f, "%s\n", line);
    fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    AppendLine("C:\\browser-folders.txt", folder);
    AppendLine("C:\\browser-record.txt", argc > 1 ? argv[1] : "");
    return 0;
}
