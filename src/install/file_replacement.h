// Replacing a destination file that can't be deleted because it is in use.
#pragma once
#include <string>

// Copies source to destination, overwriting a file that is there.
bool CopyOver(const std::string& source, const std::string& destination);

// Puts source at destination although destination is held open: moves it
// aside to destination + ".old" (or ".old2" when an older ".old" is stuck)
// and copies source in its place, the aside file deleted at the next start
// of Windows; when it can't even be moved, writes destination + ".new" and
// schedules the old file's deletion and the ".new" file's rename for the next
// start; a ".new" file already waiting for an earlier run's swap is only
// refreshed. True only when source is at destination now. A side name that
// doesn't fit a path buffer is not used.
bool ReplaceFileInUse(const std::string& source, const std::string& destination);
