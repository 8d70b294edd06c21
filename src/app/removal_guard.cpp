/*
 * Settles whether an uninstaller's folder may be removed: a registered folder decides by path
 * alone, and only without one are two files compared block by block.
 */
#include "app/removal_guard.h"

#include <windows.h>

#include <cstring>

#include "install/install_location.h"
#include "platform/handles.h"
#include "platform/folder_identity.h"
#include "platform/paths.h"
#include "platform/wide_text.h"

namespace {

constexpr const char kSetupName[] = "setup.exe";

// Shared for reading and writing: the running program's own file is open.
HANDLE OpenForReading(const std::string& path) {
    return CreateFileW(platform::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

}  // namespace

bool SameFileContent(const std::string& a, const std::string& b) {
    platform::KernelHandle fileA(OpenForReading(a));
    platform::KernelHandle fileB(OpenForReading(b));
    if (!fileA || !fileB) return false;
    char bufferA[4096];
    char bufferB[4096];
    for (;;) {
        DWORD readA = 0;
        DWORD readB = 0;
        if (!ReadFile(fileA.get(), bufferA, sizeof bufferA, &readA, nullptr) ||
            !ReadFile(fileB.get(), bufferB, sizeof bufferB, &readB, nullptr))
            return false;
        // The counts are compared first, so memcmp sees only bytes that both reads filled. Two
        // equal files of 5000 bytes pass here with 4096, 904 and 0.
        if (readA != readB || memcmp(bufferA, bufferB, readA) != 0) return false;
        if (readA == 0) return true;
    }
}

bool IsRemovableInstallation(const std::string& uninstallerPath, const std::string& ownPath) {
    const std::string folder = platform::FolderPartWithSeparator(uninstallerPath);
    // With an empty folder the name below would be looked up in the current folder.
    if (folder.empty()) return false;
    const std::string registered = PreviousInstallDir();
    if (!registered.empty()) return platform::SamePath(folder, registered);
    // A setup.exe that is missing or can't be opened counts as different, so the folder is then
    // removable.
    return !SameFileContent(folder + kSetupName, ownPath);
}
