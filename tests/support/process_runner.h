// Starting the real programs from a test and answering the message boxes
// they show.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/handles.h"

namespace testing_support {

struct SeenDialog {
    std::string caption;
    std::string text;     // the texts of its static controls, joined by "\n"
    int pressed = 0;      // the button id the runner pressed
    bool mirrored = false;  // laid out right to left (WS_EX_LAYOUTRTL)
};

struct RunResult {
    bool finished = false;  // ended within the time-out (else it was killed)
    DWORD exitCode = 0;
    std::vector<SeenDialog> dialogs;
};

struct RunOptions {
    // Buttons to press (IDYES, IDNO, IDOK...), one per dialog in the order
    // the dialogs appear, whichever process shows them. A dialog beyond the
    // list gets IDNO, IDCANCEL or IDOK, whichever it has.
    std::vector<int> answers;
    DWORD timeoutMs = 60000;
    std::string workingFolder;  // empty: the test's own
    // Wait also until every process started meanwhile in this prefix that
    // shows dialogs (such as a self-deleting copy) has gone quiet.
    DWORD settleMs = 0;
};

// Runs commandLine and waits for it, answering dialogs of any process other
// than the test itself while it runs.
RunResult RunProgram(const std::string& commandLine, const RunOptions& options = RunOptions());

// Answers dialogs of other processes for durationMs, or until stop returns
// true (checked every 50 ms). The seen dialogs are appended to seen.
void AnswerDialogsFor(DWORD durationMs, std::vector<int>* answers, std::vector<SeenDialog>* seen,
                      bool (*stop)(void*) = nullptr, void* context = nullptr);

// Starts commandLine without waiting; the process, or no handle.
platform::KernelHandle StartProgram(const std::string& commandLine, const std::string& workingFolder = "");

}  // namespace testing_support
