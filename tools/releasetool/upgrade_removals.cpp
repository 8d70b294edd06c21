/*
 * Finds what an upgrade deletes by really placing the previous release in a scratch folder, then
 * giving ObsoleteFiles the log copied there and the new release's log. The global g_setup points
 * at the scratch install only during placement and the log copy.
 */
#include "upgrade_removals.h"

#include "base/product.h"
#include "base/setup_state.h"
#include "install/file_placement.h"
#include "install/obsolete_files.h"
#include "log/install_log.h"
#include "scratch_folder.h"

namespace reltool {

bool UpgradeRemovals(const std::string& previousFolder, const std::string& newFolder,
                     std::vector<std::string>* names) {
    ScratchFolder scratch;
    if (scratch.path().empty()) return false;
    const std::string installDir = scratch.path() + product::kFolderSuffix;
    // Placement reads its folders from the setup state, as in an install.
    const SetupState saved = g_setup;
    g_setup.sourceDir = previousFolder;
    g_setup.installDir = installDir;
    CreateFolderChain(installDir);
    PlaceFiles(previousFolder + product::kLogSuffix);
    const std::string log = installDir + product::kLogSuffix;
    const bool logged = CopyLogAsUtf8(previousFolder + product::kLogSuffix, log);
    // Put back before the result is tested, so a failed log copy also leaves the caller's state as
    // it was.
    g_setup = saved;
    if (!logged) return false;
    *names = ObsoleteFiles(log, newFolder + product::kLogSuffix, installDir);
    return true;
}

}  // namespace reltool
