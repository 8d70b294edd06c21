#include "install/uninstaller_first.h"

#include "base/product.h"
#include "base/setup_state.h"
#include "install/file_placement.h"
#include "install/install_location.h"
#include "log/install_log.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/run_log.h"

namespace {

// The argument of a copy entry that applies on this system, or null.
const char* ApplicableCopyArgument(const char* line, bool wow64) {
    if (const char* argument = EntryArgument(line, logentry::kFileCopy)) return argument;
    if (const char* argument = EntryArgument(line, logentry::kFileCopyX64)) return wow64 ? argument : nullptr;
    if (const char* argument = EntryArgument(line, logentry::kFileCopyInd))
        return LibraryMissing(argument) ? argument : nullptr;
    return nullptr;
}

}  // namespace

bool PlaceUninstallerFirst(const std::string& manifestPath) {
    const std::string wanted = platform::PathInsideFolder(g_setup.installDir, product::kUninstallerSuffix + 1);
    LogReader manifest(OpenLogForReading(manifestPath));
    if (!manifest || wanted.empty()) return false;
    const bool wow64 = RunningOnWow64();
    char line[kLogLineBufferSize];
    while (ReadLogLine(manifest.get(), line)) {
        const char* argument = ApplicableCopyArgument(line, wow64);
        if (argument == nullptr) continue;
        std::string source = argument;
        std::string target;
        const bool rename = SplitRename(argument, &source, &target);
        // A pattern may match it too; only a name is looked for here.
        if (!rename && source.find_first_of("*?") != std::string::npos) continue;
        if (!platform::EqualsNoCase(platform::PathInsideFolder(g_setup.installDir, rename ? target : source), wanted))
            continue;
        runlog::Writef("the uninstaller first, from the entry \"%s\"", line);
        // Its entry counts its bytes when placement comes to it.
        const unsigned long long placedBytes = g_setup.placedBytes;
        bool placed;
        if (rename) {
            placed = CopyOneFile(source, g_setup.sourceDir, g_setup.installDir, target.c_str());
        } else {
            // As placement copies a name: an uninstaller that holds the same
            // bytes already is left as it is.
            SourceListing listing;
            SourceListing installed;
            bool failed = false;
            placed = CopyMatching(source, g_setup.installDir, g_setup.sourceDir, &failed, &listing, &installed) > 0 &&
                     !failed;
        }
        g_setup.placedBytes = placedBytes;
        if (!placed) runlog::Write("  not placed yet: its entry tries again in its turn");
        return placed;
    }
    return false;
}
