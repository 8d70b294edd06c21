#include "install/staging_folder.h"

#include <windows.h>

#include "base/product.h"
#include "log/log_replay.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/reparse_points.h"
#include "platform/wide_text.h"

StagingFolder::StagingFolder(const std::string& installDir) : m_installDir(installDir) {
    // A stopped run's copies are of no use: each file is copied again.
    RemoveStagingFolder(installDir);
    const std::string folder = platform::PathInsideFolder(installDir, product::kStagingFolderName);
    if (folder.empty()) return;
    CreateDirectoryW(platform::Wide(folder).c_str(), nullptr);
    // Whatever is in its place now (a file, a link someone made) isn't ours
    // to write through.
    if (!platform::FolderExists(folder) || platform::LinkBelow(installDir, folder)) return;
    m_folder = folder;
}

StagingFolder::~StagingFolder() {
    if (Usable()) RemoveStagingFolder(m_installDir);
}

std::string StagingFolder::FileName(const char* name) const {
    if (!Usable()) return std::string();
    const std::string path = m_folder + "\\" + name;
    return platform::FitsPathBuffer(path) ? path : std::string();
}
