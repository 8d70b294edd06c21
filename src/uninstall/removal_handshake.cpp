/*
 * Carries the outcome of a removal from the temporary copy back to the uninstaller waiting for it.
 * The waiting side owns the events, puts their handle values on the copy's command line and blocks
 * until one is set or the copy's process ends. The copy's side picks one event from its exit code
 * and sets it. The CRemovalWait must exist before the copy starts and stay alive until Wait
 * returns.
 */
#include "uninstall/removal_handshake.h"

#include "base/exit_codes.h"
#include "platform/format_text.h"
#include "platform/run_log.h"
#include "platform/wide_text.h"

namespace {

// Manual reset: a report set before the wait begins is still seen.
// Inheritable, so that the copy gets it under the same handle value.
HANDLE MakeInheritableEvent() {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateEventW(&inherit, TRUE, FALSE, nullptr);
}

// The exit codes a copy ends with on its own; any other (a kill, a crash)
// says nothing about the removal.
int CopyOutcome(DWORD code) {
    switch (code) {
        case exitcode::kSuccess:
        case exitcode::kFailure:
        case exitcode::kInstallInProgress:
        case exitcode::kRestartRequired:
            return static_cast<int>(code);
        default:
            return exitcode::kFailure;
    }
}

}  // namespace

CRemovalWait::CRemovalWait()
    : m_done(MakeInheritableEvent()), m_failed(MakeInheritableEvent()), m_restart(MakeInheritableEvent()) {}

std::string CRemovalWait::Switch() const {
    // Windows handles have only 32 significant bits, so the casts lose nothing in a 64-bit
    // process. The values are of use only to a process started with handle inheritance.
    return platform::FormatText("-waiter %lu %lu %lu %lu", static_cast<unsigned long>(GetCurrentProcessId()),
                                static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(m_done.get())),
                                static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(m_failed.get())),
                                static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(m_restart.get())));
}

int CRemovalWait::Wait(HANDLE copy) const {
    // When several handles are signalled, the lowest index is returned. The process comes last so
    // that a copy which reported and then ended counts by its report.
    const HANDLE handles[4] = {m_done.get(), m_failed.get(), m_restart.get(), copy};
    const DWORD which = WaitForMultipleObjects(4, handles, FALSE, INFINITE);
    if (which == WAIT_OBJECT_0) return exitcode::kSuccess;
    if (which == WAIT_OBJECT_0 + 1) return exitcode::kFailure;
    if (which == WAIT_OBJECT_0 + 2) return exitcode::kRestartRequired;
    DWORD code = 0;
    if (which == WAIT_OBJECT_0 + 3 && GetExitCodeProcess(copy, &code)) {
        runlog::Writef("the temporary copy ended without a report, with code %lu",
                       static_cast<unsigned long>(code));
        return CopyOutcome(code);
    }
    return exitcode::kFailure;
}

void ReportRemoval(const RemovalReport& report, int outcome) {
    const bool restart = outcome == exitcode::kRestartRequired;
    // With no restart event, 3010 sets done; with one, it sets restart. Any other code but
    // success, such as 1618, sets failed.
    const bool done = outcome == exitcode::kSuccess || (restart && report.restart == nullptr);
    const HANDLE event = done ? report.done : restart ? report.restart : report.failed;
    const bool reported = event != nullptr && SetEvent(event);
    runlog::Writef("removal %s reported to the waiting uninstaller%s",
                   done ? "done" : restart ? "done, finished by the next restart," : "FAILED",
                   reported ? "" : ": its event can't be set");
}
