#include "release_check.h"

#include <windows.h>

#include <algorithm>
#include <climits>

#include "base/product.h"
#include "install_stand_in.h"
#include "manifest_bytes.h"
#include "manifest_walk.h"
#include "resolved_path.h"
#include "platform/paths.h"
#include "release_files.h"
#include "release_names.h"
#include "scratch_folder.h"

namespace reltool {

ReleaseReport CheckRelease(const std::string& releaseFolder) {
    ReleaseReport report;
    const std::string release = ResolvedPath(releaseFolder);
    if (release.empty() || !platform::FolderExists(release)) {
        report.findings.push_back({0, true, "there is no release folder \"" + releaseFolder + "\""});
        return report;
    }
    CheckReleaseFiles(release, &report);
    CheckReleaseNames(release, &report);
    const std::string manifest = platform::JoinPath(release, product::kLogName);
    // The missing manifest is already an error from CheckReleaseFiles.
    if (!platform::PathExists(manifest)) return report;

    ScratchFolder scratch;
    if (scratch.path().empty()) {
        report.findings.push_back({0, true, "no scratch folder could be made in the temporary folder"});
        return report;
    }
    // Findings made so far stay in front, because the sort starts at this index.
    const size_t first = report.findings.size();
    ScanManifestBytes(manifest, &report);
    InstallStandIn install(kDefaultInstallFolder, scratch.path());
    ManifestWalk walk(release, &install, &report);
    walk.Run(manifest);
    walk.CheckRequiredFiles();
    // By line; what concerns the manifest as a whole comes last.
    const auto order = [](const Finding& f) { return f.line > 0 ? f.line : INT_MAX; };
    std::stable_sort(report.findings.begin() + first, report.findings.end(),
                     [&order](const Finding& a, const Finding& b) { return order(a) < order(b); });
    return report;
}

}  // namespace reltool
