#include "install/file_replacement.h"

#include <windows.h>

#include "platform/paths.h"
#include "platform/deferred_ops.h"

namespace {

constexpr char kAsideSuffix[] = ".old";
constexpr char kSecondAsideSuffix[] = "2";
constexpr char kFreshCopySuffix[] = ".new";

// The name to move destination to, or empty when no usable name fits.
std::string AsideName(const std::string& destination) {
    std::string aside = destination + kAsideSuffix;
    if (!platform::FitsPathBuffer(aside)) return std::string();
    if (platform::PathExists(aside) && !DeleteFileA(aside.c_str())) {
        // An aside file of an earlier replacement that is still in use.
        DeleteAtRestart(aside);
        aside += kSecondAsideSuffix;
        if (!platform::FitsPathBuffer(aside)) return std::string();
        DeleteFileA(aside.c_str());  // a stale one may go; if not, the move below fails
    }
    return aside;
}

}  // namespace

bool CopyOver(const std::string& source, const std::string& destination) {
    return CopyFileA(source.c_str(), destination.c_str(), FALSE) != FALSE;
}

bool ReplaceFileInUse(const std::string& source, const std::string& destination) {
    // A running executable can't be deleted or overwritten but can be
    // renamed; the process keeps running from the renamed file.
    std::string aside = AsideName(destination);
    if (!aside.empty() && MoveFileA(destination.c_str(), aside.c_str())) {
        if (CopyOver(source, destination)) {
            DeleteAtRestart(aside);
            return true;
        }
        // Without the new copy the old file must stay the installed one,
        // not vanish at the next start.
        MoveFileA(aside.c_str(), destination.c_str());
        return false;
    }

    // Opened without FILE_SHARE_DELETE: the file can't even be moved. Leave
    // the fresh copy beside it and let the next start swap them; the old
    // file's deletion is registered only once the fresh copy exists, and
    // before the rename, which would fail onto an existing name.
    std::string fresh = destination + kFreshCopySuffix;
    if (platform::FitsPathBuffer(fresh)) {
        // A fresh copy already waiting means an earlier run registered the
        // swap. Registering it again would delete the swapped-in file at the
        // restart, after the first rename; refreshing the copy is enough, and
        // removing it first would leave the registered deletion without its
        // replacement if the copy then failed.
        const bool swapPending = platform::PathExists(fresh);
        if (CopyOver(source, fresh) && !swapPending) {
            DeleteAtRestart(destination);
            RenameAtRestart(destination, fresh);
        }
    }
    // Normally refused while the file is still locked.
    return CopyOver(source, destination);
}
