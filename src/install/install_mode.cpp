/*
 * Recovers an earlier installation's mode from what it left in the registry or its install log.
 * Both g_setup.machineScope and g_setup.installDir must be settled before the call, as they select
 * the key and the log read.
 */
#include "install/install_mode.h"

#include <windows.h>

#include <string>

#include "base/product.h"
#include "base/setup_state.h"
#include "install/install_location.h"
#include "log/install_log.h"
#include "platform/path_containment.h"
#include "platform/registry_access.h"

namespace {

// The last "Made Dir: " entry of the install log, or empty.
std::string LoggedGroupFolder() {
    LogReader log = OpenLogForReading(g_setup.installDir + product::kLogSuffix);
    // Tried only when the first log can't be opened; one that opens but names no group still
    // yields an empty result.
    if (!log) log = OpenLogForReading(g_setup.installDir + product::kOldLogSuffix);
    if (!log) return std::string();
    std::string group;
    char line[kLogLineBufferSize];
    while (ReadLogLine(log.get(), line))
        if (const char* argument = EntryArgument(line, logentry::kMadeDir)) group = argument;
    return group;
}

}  // namespace

bool PreviousAllUsers(bool fallback) {
    const std::string mode =
        ReadRegString(ProductRoot(g_setup.machineScope), product::kProductKey, product::kAllUsersValue);
    if (!mode.empty()) return mode == product::kAllUsersYes;

    const std::string group = LoggedGroupFolder();
    if (group.empty()) return fallback;
    // An empty Shell Folders value is no folder: nothing lies inside it.
    for (bool allUsers : {true, false}) {
        // All users is tested first, so it wins if the group lies inside both programs folders.
        const std::string programs = ShellFolderPath(ShellFolder::kPrograms, allUsers);
        if (!programs.empty() && platform::IsInsideFolder(group, programs)) return allUsers;
    }
    return fallback;
}
