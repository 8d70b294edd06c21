// The floor of the benchmark: the least work that installs the payload.
// Reads the install manifest beside the payload and calls CopyFileA once for
// each "File Copy: " line, into the install folder; nothing else.
//
// Usage: floor.exe SOURCE_FOLDER INSTALL_FOLDER
// Exit code: the number of copies that failed (or could not be named), 2 for
// a wrong command line, 3 for a manifest that can't be read.
#include "manifest_walk.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int failed = WalkManifest(argv[1], argv[2], [](const char* from, const char* to) {
        return CopyFileA(from, to, FALSE) != FALSE;
    });
    return failed < 0 ? 3 : failed;
}
