#include "base/command_line.h"

#include <stdlib.h>

#include "platform/paths.h"

bool ScanSilent(const ArgList& args) {
    for (size_t i = 1; i < args.size(); ++i)
        if (platform::EqualsNoCase(args[i], "-s")) return true;
    return false;
}

bool ScanPassive(const ArgList& args) {
    for (size_t i = 1; i < args.size(); ++i)
        if (platform::EqualsNoCase(args[i], "-passive")) return true;
    return false;
}

bool IsSelfDeleteMode(const ArgList& args) {
    return args.size() >= 3 && args[1] == "-delself";
}

bool IsInstallerRole(const ArgList& args, const std::string& modulePath) {
    if (args.size() >= 2 && platform::EqualsNoCase(args[1], "-install")) return true;
    return platform::LowerAscii(modulePath).find("setup.exe") != std::string::npos;
}

bool QuietCloseRequested(const ArgList& args) {
    for (size_t i = 2; i < args.size(); ++i)
        if (platform::EqualsNoCase(args[i], "/s") || platform::EqualsNoCase(args[i], "-s"))
            return true;
    return false;
}

std::string InstallFolderOf(const std::string& uninstallerPath) {
    // Computed here rather than by _splitpath: the run-time library's folder
    // buffer holds 255 characters, and a longer folder part comes back empty,
    // which would point the uninstall work at the current directory.
    std::string folder = platform::FolderPartWithSeparator(uninstallerPath);
    if (folder.empty() && uninstallerPath.size() >= 2 && uninstallerPath[1] == ':')
        folder = uninstallerPath.substr(0, 2);
    return folder;
}

ArgList ProcessArgs() {
    ArgList args;
    for (int i = 0; i < __argc; ++i) args.emplace_back(__argv[i] != nullptr ? __argv[i] : "");
    return args;
}
