// An uninstaller started with "-wait" and its temporary copy: the copy does
// the removal while the uninstaller waits, tells it the outcome, and deletes
// the uninstaller's file once its process has ended. They meet through three
// events without names (done, failed, done but finished by the next start
// of Windows), which the uninstaller makes and the copy inherits:
// a named event could be made first, already set, by any process of the
// session, and the uninstaller would report a removal still under way.
#pragma once
#include <windows.h>

#include <string>

#include "platform/handles.h"

// The uninstaller's side.
class CRemovalWait {
public:
    // Makes the three events, inheritable; valid() is false when any
    // can't be made.
    CRemovalWait();
    bool valid() const { return m_done.valid() && m_failed.valid() && m_restart.valid(); }

    // The copy's switch and its values: "-waiter PID DONE FAILED RESTART",
    // this process's id and the three events' handle values.
    std::string Switch() const;

    // Waits until the copy reports (0 for a completed removal, 1603 for one
    // that left the product registered, 3010 for one that left files in use
    // to the next start of Windows) or ends without a report: its exit
    // code then when it is one the copy gives (0, 1603, 1618, 3010), else 1603 (a
    // copy killed from outside ends with 1, and removed nothing it could
    // vouch for).
    int Wait(HANDLE copy) const;

private:
    platform::KernelHandle m_done;
    platform::KernelHandle m_failed;
    platform::KernelHandle m_restart;
};

// The copy's side: the handles it inherited, as its command line names them.
struct RemovalReport {
    HANDLE done = nullptr;
    HANDLE failed = nullptr;
    HANDLE restart = nullptr;  // may be missing: 3010 is then reported as done
};

// Reports outcome (0, 3010, or any other code: failed) through the event of
// report. Nothing happens when the handle isn't one this process holds.
void ReportRemoval(const RemovalReport& report, int outcome);
