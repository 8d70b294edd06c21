/*
 * Decides whether a removal may go ahead and whose registration it works on. Both decisions start
 * from the folder part of the uninstaller's path and compare it with the registered install
 * folders; file contents are compared only when neither registry root names one. TakeScopeOf
 * leaves its answer in g_setup.machineScope, which later registry lookups read, so it has to run
 * before them.
 */
#include "app/removal_guard.h"

#include <windows.h>

#include <cstring>

#include "base/setup_state.h"
#include "install/install_location.h"
#include "platform/deferred_ops.h"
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
    // A missing setup.exe ends here as "not the same", which lets IsRemovableInstallation accept
    // the folder.
    if (!fileA || !fileB) return false;
    char bufferA[4096];
    char bufferB[4096];
    for (;;) {
        DWORD readA = 0;
        DWORD readB = 0;
        if (!ReadFile(fileA.get(), bufferA, sizeof bufferA, &readA, nullptr) ||
            !ReadFile(fileB.get(), bufferB, sizeof bufferB, &readB, nullptr))
            return false;
        // Files of 5000 and 4096 bytes match in the first round, then differ here as 904 against
        // 0.
        if (readA != readB || memcmp(bufferA, bufferB, readA) != 0) return false;
        if (readA == 0) return true;
    }
}

bool IsRemovableInstallation(const std::string& uninstallerPath, const std::string& ownPath) {
    const std::string folder = platform::FolderPartWithSeparator(uninstallerPath);
    if (folder.empty()) return false;
    bool anyRegistered = false;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        const std::string registered = RegisteredInstallDir(root);
        if (registered.empty()) continue;
        if (platform::SamePath(folder, registered)) return true;
        // Only noted, since the other root may still name this folder.
        anyRegistered = true;
    }
    if (anyRegistered) return false;
    return !SameFileContent(folder + kSetupName, ownPath);
}

void TakeScopeOf(const std::string& uninstallerPath) {
    const std::string folder = platform::FolderPartWithSeparator(uninstallerPath);
    const std::string persons = RegisteredInstallDir(HKEY_CURRENT_USER);
    // If both roots register this folder, the person's registration wins.
    g_setup.machineScope = folder.empty() || persons.empty() || !platform::SamePath(folder, persons);
    // Nothing of a person's own removal may wait for the next start of
    // Windows: that needs administrator rights.
    DeferToNextSignIn(!g_setup.machineScope);
}
