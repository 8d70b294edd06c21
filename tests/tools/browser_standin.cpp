// Stands in for the web browser: appends the address it was asked to open
// to C:\browser-record.txt, so that tests see what the shell opened without
// any network.
#include <cstdio>

int main(int argc, char** argv) {
    FILE* f = fopen("C:\\browser-record.txt", "a");
    if (f == nullptr) return 1;
    fprintf(f, "%s\n", argc > 1 ? argv[1] : "");
    fclose(f);
    return 0;
}
