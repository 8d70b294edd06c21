#include "instances/close_instances.h"

#include "base/exit_codes.h"
#include "base/product.h"
#include "base/temporary_copy_name.h"
#include "base/setup_state.h"
#include "framework/dword_array.h"
#include "instances/instance_manager.h"
#include "platform/file_version.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/run_log.h"
#include "platform/system_calls.h"
#include "platform/wide_text.h"

namespace {

std::string FileNameOf(const std::string& path) {
    return path.substr(platform::FolderPartWithSeparator(path).size());
}

// The executable's full path; empty when it can't be read.
std::string ImagePathOf(HANDLE process) {
    // Longer than the program's path buffers: only the file name counts
    // here, and a deep install folder must not hide an instance.
    wchar_t path[1024] = {0};
    DWORD size = 1024;
    if (!QueryFullProcessImageNameW(process, 0, path, &size)) return std::string();
    return platform::Narrow(path, size);
}

}  // namespace

bool IsInstanceImage(const std::string& imagePath, const std::string& ownPath) {
    const std::string name = platform::LowerAscii(FileNameOf(imagePath));
    if (name.empty()) return false;
    const std::string ownName = platform::LowerAscii(FileNameOf(ownPath));
    const std::string uninstallerName = platform::LowerAscii(FileNameOf(product::kUninstallerSuffix));
    // Any program file whose name holds "setup.exe" runs as the installer.
    return name == platform::LowerAscii(product::kMainExe) || name == ownName ||
           name.find("setup.exe") != std::string::npos || name == uninstallerName ||
           IsTemporaryCopyName(name);
}

unsigned int InstanceExitCode(const std::string& imagePath) {
    const bool product = platform::EqualsNoCase(FileNameOf(imagePath), product::kMainExe);
    return product ? exitcode::kSuccess : exitcode::kInstallInProgress;
}

bool IsThisProgramsImage(const std::string& imagePath) {
    return platform::ReadVersionString(imagePath, "InternalName") == product::kSetupInternalName &&
           platform::ReadVersionString(imagePath, "CompanyName") == product::kPublisher;
}

bool IsListedInstance(const std::string& imagePath, const std::string& ownPath) {
    if (!IsInstanceImage(imagePath, ownPath)) return false;
    return platform::EqualsNoCase(FileNameOf(imagePath), product::kMainExe) || IsThisProgramsImage(imagePath);
}

int CountOtherUsersInstances(unsigned long alsoPassedOver) {
    CDWordArray pids;
    if (!g_instances.CopyInstancePids(pids)) return 0;
    const DWORD self = GetCurrentProcessId();
    const std::string ownPath = ModulePath();
    int count = 0;
    for (DWORD pid : pids) {
        if (pid == self || (alsoPassedOver != 0 && pid == alsoPassedOver)) continue;
        platform::KernelHandle query(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
        if (!query || !IsListedInstance(ImagePathOf(query.get()), ownPath)) continue;
        if (!platform::RunsAsThisUser(query.get())) ++count;
    }
    return count;
}

void CloseOtherInstances(unsigned long alsoPassedOver, bool personsOwnOnly) {
    CDWordArray pids;
    if (!g_instances.CopyInstancePids(pids)) return;
    const DWORD self = GetCurrentProcessId();
    const std::string ownPath = ModulePath();
    for (DWORD pid : pids) {
        // The person's own run that started this one elevated waits for it.
        if (pid == self || (alsoPassedOver != 0 && pid == alsoPassedOver)) continue;
        platform::KernelHandle query(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
        if (!query) continue;
        const std::string image = ImagePathOf(query.get());
        if (!IsListedInstance(image, ownPath)) continue;
        // A person's own installation is the person's alone: other users'
        // instances run from their own installations.
        if (personsOwnOnly && !platform::RunsAsThisUser(query.get())) {
            runlog::Writef("instance %lu runs as another user: left running", static_cast<unsigned long>(pid));
            continue;
        }
        // What the product does with the request is its own affair; it is
        // ended all the same, so unsaved work is lost (the user was warned).
        PostMessageW(COXInstanceManager::FindInstanceWindow(pid), WM_CLOSE, CLOSE_BY_SETUP, 0);
        runlog::Writef("asked instance %lu to close", static_cast<unsigned long>(pid));
        platform::Calls().sleep(10);
        platform::KernelHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
        const bool ended = process && TerminateProcess(process.get(), InstanceExitCode(image));
        runlog::Writef(ended ? "ended instance %lu" : "instance %lu had ended already",
                       static_cast<unsigned long>(pid));
    }
}
