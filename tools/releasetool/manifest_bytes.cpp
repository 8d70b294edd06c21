#include "manifest_bytes.h"

#include <cstdio>

#include "log/install_log.h"

namespace reltool {

void ScanManifestBytes(const std::string& path, ReleaseReport* report) {
    // Bytes as they stand: text mode would hide the Ctrl-Z.
    LogFile file = OpenStdFile(path, L"rb");
    if (!file) return;
    int line = 1;
    bool toldNul = false;
    int c;
    while ((c = fgetc(file.get())) != EOF) {
        if (c == 0x1a) {
            // An end-of-file mark that old editors write is harmless; text
            // after it is lost.
            int after;
            while ((after = fgetc(file.get())) != EOF && after <= 32) {
            }
            if (after != EOF)
                report->findings.push_back(
                    {line, true,
                     "holds byte 26 (Ctrl-Z), where the program stops reading the manifest: the text "
                     "after it is never read"});
            break;
        }
        if (c == '\n') {
            ++line;
            toldNul = false;
        } else if (c == 0 && !toldNul) {
            report->findings.push_back({line, true, "holds a NUL byte: the program reads this line only up to it"});
            toldNul = true;
        }
    }
}

}  // namespace reltool
