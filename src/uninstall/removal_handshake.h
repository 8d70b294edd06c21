// An uninstaller started with "-wait" and its temporary copy: the copy does
// the removal while the uninstaller waits, tells it the outcome, and deletes
// the uninstaller's file once its process has ended. They meet through two
// named events named after the uninstaller's process id, made by the
// uninstaller before it starts the copy.
#pragma once
#include <windows.h>

#include <string>

#include "platform/handles.h"

// The uninstaller's side.
class CRemovalWait {
public:
    // Makes this process's two events; valid() is false when either can't
    // be made.
    CRemovalWait();
    bool valid() const { return m_done.valid() && m_failed.valid(); }

    // Waits until the copy reports (0 for a completed removal, 1603 for one
    // that left the product registered) or ends without a report (its exit
    // code then, 1603 when that can't be read).
    int Wait(HANDLE copy) const;

private:
    platform::KernelHandle m_done;
    platform::KernelHandle m_failed;
};

// The copy's side: reports outcome (0 or any other code: failed) to the
// uninstaller of process waiterPid. Nothing happens when its events are gone.
void ReportRemoval(unsigned long waiterPid, int outcome);
