// Replacing a destination file that exists: only once the new copy is
// complete, and through restart operations when the file is in use.
#pragma once
#include <string>

// Copies source to destination, overwriting a file that is there. A copy
// that fails part-way leaves no cut-short destination behind when none was
// there before (a destination that existed may be cut short: callers use
// ReplaceComplete for those).
bool CopyOver(const std::string& source, const std::string& destination);

// Copies source to a temporary name in destination's folder and, once that
// copy is complete, moves it over destination (replacing a file there).
// False when either step fails: destination is then as it was (the
// temporary file is deleted), and the Windows error of the failed step is
// left for GetLastError, and *copyFailed (when given) says whether it was
// the copy (rather than the move, refused for a file in use). Also false,
// with nothing done, when no temporary name can be made in the folder.
bool ReplaceComplete(const std::string& source, const std::string& destination,
                     bool* copyFailed = nullptr);

// While one lives, ReplaceComplete writes each new copy to stagedName, one
// free name in a folder of the install's own inside the install folder,
// and moves it from there: a name in that small folder needs no search
// among the destination folder's files (Wine reads a whole folder to learn
// that a name is free, as GetTempFileNameW does for each name it tries).
// The move stays on one volume; where it can't (a folder mounted from
// another volume), the copy is made beside the file as without one.
class StagedReplacement {
public:
    explicit StagedReplacement(const std::string& stagedName);
    ~StagedReplacement();
    StagedReplacement(const StagedReplacement&) = delete;
    StagedReplacement& operator=(const StagedReplacement&) = delete;

private:
    std::string m_previous;
};

// Whether a StagedReplacement with a name lives.
bool StagedReplacementActive();
// The name of the StagedReplacement that lives; empty when none does.
const std::string& StagedReplacementName();

// How ReplaceFileInUse put the new content in place.
enum class InUseReplacement {
    kFailed,          // neither in place nor registered for the restart
    kMovedAside,      // the old file renamed aside, deleted at the restart
    kSwapRegistered,  // a ".new" copy beside it, swapped in at the restart
    kSwapRefreshed,   // an earlier run's waiting ".new" copy refreshed
};

// Puts source at destination although destination is held open: moves it
// aside to destination + ".old" (or ".old2" when an older ".old" is stuck)
// and copies source in its place, the aside file deleted at the next start
// of Windows; when it can't even be moved, writes destination + ".new" and
// schedules the old file's deletion and the ".new" file's rename for the next
// start; a ".new" file already waiting for an earlier run's swap is only
// refreshed. A side name that doesn't fit a path buffer is not used. Each
// copy is complete or removed again: a failed one leaves the old file as the
// installed one, and no cut-short ".new" for the restart to swap in.
InUseReplacement ReplaceFileInUse(const std::string& source, const std::string& destination);

// Whether the replacement put the new content in place or registered it
// for the next start of Windows.
inline bool Placed(InUseReplacement how) { return how != InUseReplacement::kFailed; }
