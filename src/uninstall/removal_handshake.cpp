#include "uninstall/removal_handshake.h"

#include "base/exit_codes.h"
#include "platform/format_text.h"
#include "platform/run_log.h"
#include "platform/wide_text.h"

namespace {

std::string EventName(unsigned long pid, const char* what) {
    return platform::FormatText("Orvane.Tavelon6.Removal%s.%lu", what, pid);
}

constexpr char kDone[] = "Done";
constexpr char kFailed[] = "Failed";

}  // namespace

CRemovalWait::CRemovalWait() {
    const unsigned long self = GetCurrentProcessId();
    // Manual reset: a report set before the wait begins is still seen.
    m_done.reset(CreateEventW(nullptr, TRUE, FALSE, platform::Wide(EventName(self, kDone)).c_str()));
    m_failed.reset(
        CreateEventW(nullptr, TRUE, FALSE, platform::Wide(EventName(self, kFailed)).c_str()));
}

int CRemovalWait::Wait(HANDLE copy) const {
    const HANDLE handles[3] = {m_done.get(), m_failed.get(), copy};
    const DWORD which = WaitForMultipleObjects(3, handles, FALSE, INFINITE);
    if (which == WAIT_OBJECT_0) return exitcode::kSuccess;
    if (which == WAIT_OBJECT_0 + 1) return exitcode::kFailure;
    // The copy ended without a report: it removed nothing it could vouch for.
    DWORD code = 0;
    if (which == WAIT_OBJECT_0 + 2 && GetExitCodeProcess(copy, &code)) {
        runlog::Writef("the temporary copy ended without a report, with code %lu",
                       static_cast<unsigned long>(code));
        return static_cast<int>(code);
    }
    return exitcode::kFailure;
}

void ReportRemoval(unsigned long waiterPid, int outcome) {
    const bool done = outcome == exitcode::kSuccess;
    platform::KernelHandle event(
        OpenEventW(EVENT_MODIFY_STATE, FALSE,
                   platform::Wide(EventName(waiterPid, done ? kDone : kFailed)).c_str()));
    if (event) SetEvent(event.get());
    runlog::Writef("removal %s reported to the waiting uninstaller (process %lu)%s",
                   done ? "done" : "FAILED", waiterPid, event ? "" : ": it no longer waits");
}
