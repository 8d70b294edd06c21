#include "install/file_replacement.h"

#include <windows.h>

#include "platform/copy_and_rename.h"
#include "platform/deferred_ops.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/run_log.h"
#include "platform/system_calls.h"
#include "platform/wide_text.h"

namespace {

constexpr char kAsideSuffix[] = ".old";
constexpr char kSecondAsideSuffix[] = "2";
constexpr char kFreshCopySuffix[] = ".new";
constexpr char kTempPrefix[] = "tav";

// The name ReplaceComplete copies to while a StagedReplacement lives.
std::string g_stagedName;

// The name to move destination to, or empty when no usable name fits.
std::string AsideName(const std::string& destination) {
    std::string aside = destination + kAsideSuffix;
    if (!platform::FitsPathBuffer(aside)) return std::string();
    if (platform::PathExists(aside) && !DeleteFileW(platform::Wide(aside).c_str())) {
        // An aside file of an earlier replacement that is still in use.
        DeleteAtRestart(aside);
        aside += kSecondAsideSuffix;
        if (!platform::FitsPathBuffer(aside)) return std::string();
        DeleteFileW(platform::Wide(aside).c_str());  // a stale one may go; if not, the move below fails
    }
    return aside;
}

// Whether the source of a failed copy can be read: then the copy got as far
// as creating its destination, and what is there is a cut-short copy.
bool SourceReadable(const std::string& source) {
    platform::KernelHandle file(CreateFileW(platform::Wide(source).c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
    return file.valid();
}

bool CopyFile(const std::string& source, const std::string& destination, BOOL failIfExists) {
    return platform::Calls().copyFile(platform::Wide(source).c_str(), platform::Wide(destination).c_str(),
                                      failIfExists) != FALSE;
}

}  // namespace

bool CopyOver(const std::string& source, const std::string& destination) {
    if (CopyFile(source, destination, FALSE)) return true;
    const DWORD error = GetLastError();
    // A copy cut short (a full disk) leaves what it wrote; the caller only
    // copies over names that are free, so nothing of value is deleted.
    const DWORD attributes = GetFileAttributesW(platform::Wide(destination).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        SourceReadable(source))
        DeleteFileW(platform::Wide(destination).c_str());
    SetLastError(error);
    return false;
}

StagedReplacement::StagedReplacement(const std::string& stagedName) : m_previous(g_stagedName) {
    g_stagedName = stagedName;
}

StagedReplacement::~StagedReplacement() { g_stagedName = m_previous; }

bool StagedReplacementActive() { return !g_stagedName.empty(); }

const std::string& StagedReplacementName() { return g_stagedName; }

bool ReplaceComplete(const std::string& source, const std::string& destination, bool* copyFailed) {
    if (copyFailed != nullptr) *copyFailed = false;
    if (!g_stagedName.empty()) {
        switch (platform::CopyAndRename(source, g_stagedName, destination)) {
            case platform::CopyAndRenameResult::kRenamed:
                return true;
            case platform::CopyAndRenameResult::kCopyFailed:
                if (copyFailed != nullptr) *copyFailed = true;
                return false;
            case platform::CopyAndRenameResult::kRenameFailed:
                if (GetLastError() != ERROR_NOT_SAME_DEVICE) return false;
                break;
        }
    }
    wchar_t tempName[MAX_PATH] = {0};
    const std::string folder = platform::ParentFolder(destination);
    // GetTempFileNameW makes the file; it is always deleted or moved below.
    if (folder.empty() ||
        GetTempFileNameW(platform::Wide(folder).c_str(), platform::Wide(kTempPrefix).c_str(), 0,
                         tempName) == 0)
        return false;
    const std::string temp = platform::Narrow(tempName);
    DWORD error = ERROR_SUCCESS;
    if (CopyFile(source, temp, FALSE)) {
        if (MoveFileExW(tempName, platform::Wide(destination).c_str(), MOVEFILE_REPLACE_EXISTING))
            return true;
        error = GetLastError();
    } else {
        error = GetLastError();
        if (copyFailed != nullptr) *copyFailed = true;
    }
    DeleteFileW(tempName);
    SetLastError(error);
    return false;
}

InUseReplacement ReplaceFileInUse(const std::string& source, const std::string& destination) {
    // A running executable can't be deleted or overwritten but can be
    // renamed; the process keeps running from the renamed file.
    std::string aside = AsideName(destination);
    if (!aside.empty() && MoveFileW(platform::Wide(destination).c_str(), platform::Wide(aside).c_str())) {
        if (CopyOver(source, destination)) {
            DeleteAtRestart(aside);
            runlog::Writef("  moved the file in use aside to %s (deleted at the next start of Windows)",
                           aside.c_str());
            return InUseReplacement::kMovedAside;
        }
        // Without the new copy the old file must stay the installed one,
        // not vanish at the next start.
        const DWORD error = GetLastError();
        MoveFileW(platform::Wide(aside).c_str(), platform::Wide(destination).c_str());
        SetLastError(error);
        return InUseReplacement::kFailed;
    }

    // Opened without FILE_SHARE_DELETE: the file can't even be moved. Leave
    // the fresh copy beside it and let the next start swap them; the old
    // file's deletion is registered only once the fresh copy exists, and
    // before the rename, which would fail onto an existing name.
    const DWORD moveError = GetLastError();
    std::string fresh = destination + kFreshCopySuffix;
    if (!platform::FitsPathBuffer(fresh)) {
        SetLastError(moveError);
        return InUseReplacement::kFailed;
    }
    // A fresh copy already waiting means an earlier run registered the
    // swap. Registering it again would delete the swapped-in file at the
    // restart, after the first rename; refreshing the copy is enough. It is
    // refreshed only through a complete copy: a cut-short one would be
    // swapped in at the restart.
    if (platform::PathExists(fresh)) {
        if (!ReplaceComplete(source, fresh)) return InUseReplacement::kFailed;
        runlog::Writef("  refreshed %s, whose swap an earlier run registered for the next start of Windows",
                       fresh.c_str());
        return InUseReplacement::kSwapRefreshed;
    }
    if (!CopyOver(source, fresh)) return InUseReplacement::kFailed;
    if (!ReplaceAtRestart(destination, fresh)) {
        // Neither mechanism took the swap: the fresh copy would never be used.
        const DWORD error = GetLastError();
        DeleteFileW(platform::Wide(fresh).c_str());
        SetLastError(error);
        return InUseReplacement::kFailed;
    }
    runlog::Writef("  wrote %s; the file in use is replaced by it at the next start of Windows",
                   fresh.c_str());
    return InUseReplacement::kSwapRegistered;
}
