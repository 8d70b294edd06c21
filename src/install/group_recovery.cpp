/*
 * Reads a log line by line and turns shell-link paths into a program group name stored in g_setup.
 * RecoverGroupName prepares the lower-case folder prefixes once, and GroupFromLogLine tests each
 * line against them.
 */
#include "install/group_recovery.h"

#include <cstdio>

#include "base/product.h"
#include "base/setup_state.h"
#include "install/install_location.h"
#include "log/install_log.h"
#include "platform/path_containment.h"
#include "platform/paths.h"

bool GroupFromLogLine(const char* line, const std::string& programsLower,
                      const std::string& startupLower, std::string* group) {
    const char* argument = EntryArgument(line, logentry::kShellLink);
    if (argument == nullptr) return false;
    // Resolved first: a line that only seems to lie in the programs folder
    // ("...\Programs\..\..\x\a.lnk") must not make the group a folder
    // elsewhere.
    const std::string link = platform::FullPath(argument);
    if (!platform::IsInsideFolder(link, programsLower)) return false;
    std::string lower = platform::LowerAscii(link);
    // The offset used below relies on this match: link must start with exactly
    // programsLower.size() characters of that folder.
    if (lower.compare(0, programsLower.size(), programsLower) != 0) return false;
    if (lower.find(startupLower) != std::string::npos) return false;
    // With programsLower "c:\programs\" (12 characters), "C:\Programs\Tools\a.lnk" gives "Tools",
    // in its original case; a link directly in the folder gives an empty group.
    std::string parent = platform::ParentFolder(link);
    *group = parent.size() > programsLower.size() ? parent.substr(programsLower.size()) : "";
    return true;
}

void RecoverGroupName() {
    LogReader log = OpenLogForReading(g_setup.installDir + product::kLogSuffix);
    if (!log) log = OpenLogForReading(g_setup.installDir + product::kOldLogSuffix);
    if (!log) return;

    // g_setup.allUsers must be settled before this call, since it selects which folders are
    // compared.
    std::string programs = ShellFolderPath(ShellFolder::kPrograms, g_setup.allUsers);
    std::string startup = ShellFolderPath(ShellFolder::kStartup, g_setup.allUsers);
    if (programs.empty() || programs.back() != '\\') programs += '\\';
    programs = platform::LowerAscii(programs);
    startup = platform::LowerAscii(startup);

    char line[kLogLineBufferSize];
    std::string group;
    while (ReadLogLine(log.get(), line))
        if (GroupFromLogLine(line, programs, startup, &group)) g_setup.groupName = group;
}
