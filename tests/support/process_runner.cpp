#include "process_runner.h"

#include <algorithm>

#include "platform/processes.h"
#include "platform/wide_text.h"

namespace testing_support {

namespace {

std::string WindowText(HWND hwnd) {
    wchar_t text[2048] = {0};
    DWORD_PTR n = 0;
    // WM_GETTEXT also reads controls of another process, which GetWindowText doesn't. A hung
    // window costs at most two seconds.
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        2000, &n);
    text[2047] = L'\0';
    return platform::Narrow(text);
}

struct DialogSearch {
    std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND hwnd, LPARAM lParam) {
    char cls[32] = {0};
    GetClassNameA(hwnd, cls, sizeof cls);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // "#32770" is the system's dialog class, which message boxes have too. The test's own dialogs
    // are left alone.
    if (strcmp(cls, "#32770") == 0 && pid != GetCurrentProcessId() && IsWindowVisible(hwnd))
        reinterpret_cast<DialogSearch*>(lParam)->found.push_back(hwnd);
    return TRUE;
}

BOOL CALLBACK CollectStaticText(HWND hwnd, LPARAM lParam) {
    char cls[32] = {0};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (_stricmp(cls, "Static") == 0) {
        std::string t = WindowText(hwnd);
        if (!t.empty()) {
            std::string* all = reinterpret_cast<std::string*>(lParam);
            if (!all->empty()) *all += "\n";
            *all += t;
        }
    }
    return TRUE;
}

// Answers every dialog showing now; returns how many.
int AnswerVisibleDialogs(std::vector<int>* answers, std::vector<SeenDialog>* seen) {
    DialogSearch search;
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&search));
    for (HWND dlg : search.found) {
        SeenDialog d;
        d.caption = WindowText(dlg);
        d.mirrored = (GetWindowLongW(dlg, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
        EnumChildWindows(dlg, CollectStaticText, reinterpret_cast<LPARAM>(&d.text));
        int button = 0;
        if (answers != nullptr && !answers->empty()) {
            button = answers->front();
            answers->erase(answers->begin());
        } else {
            for (int id : {IDNO, IDCANCEL, IDOK})
                if (GetDlgItem(dlg, id) != nullptr) { button = id; break; }
        }
        d.pressed = button;
        seen->push_back(d);
        PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dlg, button)));
        // Wait for this box to go before looking again, so it isn't counted twice.
        for (int i = 0; i < 100 && IsWindow(dlg) && IsWindowVisible(dlg); ++i) Sleep(20);
    }
    return static_cast<int>(search.found.size());
}

}  // namespace

platform::KernelHandle StartProgram(const std::string& commandLine, const std::string& workingFolder) {
    return platform::StartProcess(nullptr, commandLine,
                                  workingFolder.empty() ? nullptr : workingFolder.c_str());
}

void AnswerDialogsFor(DWORD durationMs, std::vector<int>* answers, std::vector<SeenDialog>* seen,
                      bool (*stop)(void*), void* context) {
    DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps past zero.
    while (GetTickCount() - start < durationMs) {
        AnswerVisibleDialogs(answers, seen);
        if (stop != nullptr && stop(context)) return;
        Sleep(50);
    }
}

RunResult RunProgram(const std::string& commandLine, const RunOptions& options) {
    RunResult result;
    std::vector<int> answers = options.answers;
    platform::KernelHandle owner = StartProgram(commandLine, options.workingFolder);
    if (!owner) return result;
    const HANDLE process = owner.get();
    DWORD start = GetTickCount();
    for (;;) {
        // Answered before each wait, because a program blocked on a message box would otherwise
        // sit there until the time-out. The 50 ms wait below also paces the polling.
        AnswerVisibleDialogs(&answers, &result.dialogs);
        if (WaitForSingleObject(process, 50) == WAIT_OBJECT_0) {
            result.finished = true;
            break;
        }
        if (GetTickCount() - start > options.timeoutMs) {
            TerminateProcess(process, 99);
            // Termination completes asynchronously; without this wait the exit code could still
            // read STILL_ACTIVE instead of 99.
            WaitForSingleObject(process, 5000);
            break;
        }
    }
    GetExitCodeProcess(process, &result.exitCode);
    // Answers the run didn't use go to dialogs that appear after the program's end.
    if (options.settleMs > 0) AnswerDialogsFor(options.settleMs, &answers, &result.dialogs);
    return result;
}

}  // namespace testing_support
