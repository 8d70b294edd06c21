// What the release check finds, and the plan of an install of the release.
#pragma once
#include <string>
#include <vector>

namespace reltool {

// One problem of a release. An error is an entry that fails or a release
// that can't install; a warning is an entry that works but does something
// other than it seems to.
struct Finding {
    int line;  // of the manifest; 0 for the release as a whole
    bool error;
    std::string text;
};

// One step of an install of the release, in the order the program takes it.
struct PlanStep {
    enum Kind {
        kDeleteBeforePlacement,  // "File Del: ", on a re-install before placement
        kRemoveFolderIfEmpty,    // "Make Dir: ", on a re-install before placement
        kMakeFolder,
        kCopy,
        kDeleteAtRemoval,        // "File Del: " and "File Overwrite: "
    };
    Kind kind;
    int line;
    std::string from;       // a copy's file in the release folder
    std::string to;         // below the install folder
    std::string condition;  // when the step applies only sometimes
};

struct ReleaseReport {
    std::vector<Finding> findings;  // by line, the release as a whole first
    std::vector<PlanStep> plan;
    int ErrorCount() const;
    int WarningCount() const;
};

// "line 7: error: ..." or "error: ..." for the release as a whole.
std::string FormatFinding(const Finding& finding);

// The findings, one a line, and a closing count.
std::string FormatFindings(const ReleaseReport& report);

// The plan as a reviewer reads it.
std::string FormatPlan(const ReleaseReport& report);

}  // namespace reltool
