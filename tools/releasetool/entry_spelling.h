// Lines that are meant as entries but that every reader of a manifest passes
// over: a prefix in other letter case, not at the first character, without
// its space, or with nothing after it.
#pragma once
#include <string>

#include "log/install_log.h"

namespace reltool {

// Every prefix that a line of a manifest or an install log may begin with.
constexpr const char* kEntryPrefixes[] = {
    logentry::kFileCopy, logentry::kFileCopyX64, logentry::kFileCopyInd, logentry::kFileOverwrite,
    logentry::kFileDel,  logentry::kMakeDir,     logentry::kMadeDir,     logentry::kShellLink,
};

// Why line, which is no entry, still looks like one, for example
// "the prefix \"File Copy: \" must start at the first character"; empty when
// it doesn't look like an entry (a remark line, a blank line).
std::string WhyNotAnEntry(const char* line);

}  // namespace reltool
