/*
 * Turns a ReleaseReport into the text a person reads: the findings with a closing count, and the
 * plan in sections. FormatPlan sorts the steps by kind into three texts and joins them under
 * headings, so the sections follow the phases of an install while steps of one kind keep the
 * plan's order. FormatFinding leaves the newline to its caller.
 */
#include "release_report.h"

#include "platform/paths.h"

namespace reltool {

namespace {

// Only 1 takes the bare noun: 0 gives "0 errors" and 1 gives "1 error". The noun has to form its
// plural with a plain "s".
std::string Counted(int n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string StepLine(const PlanStep& step, const std::string& what) {
    return "    line " + std::to_string(step.line) + ": " + what +
           (step.condition.empty() ? std::string() : " (" + step.condition + ")") + "\n";
}

std::string CopyText(const PlanStep& step) {
    // A copy that keeps its name shows it once. Case is ignored, so "Readme.txt" to "README.TXT"
    // reads "copy README.TXT", in the spelling of the target.
    if (platform::EqualsNoCase(step.from, step.to)) return "copy " + step.to;
    return "copy " + step.from + " to " + step.to;
}

}  // namespace

int ReleaseReport::ErrorCount() const {
    int n = 0;
    for (const Finding& f : findings) n += f.error ? 1 : 0;
    return n;
}

// A finding that is no error counts as a warning, so 5 findings with 2 errors leave 3.
int ReleaseReport::WarningCount() const { return static_cast<int>(findings.size()) - ErrorCount(); }

std::string FormatFinding(const Finding& finding) {
    std::string text = finding.line > 0 ? "line " + std::to_string(finding.line) + ": " : std::string();
    return text + (finding.error ? "error: " : "warning: ") + finding.text;
}

std::string FormatFindings(const ReleaseReport& report) {
    std::string text;
    for (const Finding& f : report.findings) text += FormatFinding(f) + "\n";
    if (report.findings.empty()) return text + "No problems found.\n";
    return text + Counted(report.ErrorCount(), "error") + ", " + Counted(report.WarningCount(), "warning") +
           ".\n";
}

std::string FormatPlan(const ReleaseReport& report) {
    std::string before, placement, removal;
    // A re-install's clean-up takes all "File Del: " entries first, then
    // the "Make Dir: " folders.
    for (const PlanStep& step : report.plan)
        if (step.kind == PlanStep::kDeleteBeforePlacement) before += StepLine(step, "delete " + step.to);
    for (const PlanStep& step : report.plan)
        if (step.kind == PlanStep::kRemoveFolderIfEmpty)
            before += StepLine(step, "remove the folder " + step.to + " if it is empty");
    // The two re-install kinds were taken above, so the default passes over them. A new kind would
    // drop out of the plan without notice until it has a case here.
    for (const PlanStep& step : report.plan) {
        switch (step.kind) {
        case PlanStep::kMakeFolder:
            placement += StepLine(step, "make the folder " + step.to);
            break;
        case PlanStep::kCopy:
            placement += StepLine(step, CopyText(step));
            break;
        case PlanStep::kDeleteAtRemoval:
            removal += StepLine(step, "delete " + step.to);
            break;
        default:
            break;
        }
    }

    std::string text =
        "Plan of an install (the first name of a copy is in the release folder, every other name in the "
        "install folder):\n";
    // The re-install and removal headings appear only when they have steps, while Placement is
    // always shown and says so when it is empty.
    if (!before.empty()) text += "  On a re-install, before placement:\n" + before;
    text += "  First:\n    make the install folder and any missing folder above it, and copy "
            "TavUnInst.log into it, which starts the install log\n";
    text += "  Placement:\n" + (placement.empty() ? std::string("    nothing is placed\n") : placement);
    if (!removal.empty()) text += "  Removal deletes what was placed and besides:\n" + removal;
    return text;
}

}  // namespace reltool
