#include "wizard/progress_window.h"

#include <string>

#include "framework/resource_language.h"
#include "framework/string_table.h"
#include "framework/win_app.h"
#include "platform/dialog_template.h"
#include "platform/handles.h"
#include "platform/wide_text.h"
#include "wizard/progress_view.h"
#include "wizard/session_end.h"
#include "resources/resource.h"

namespace {

// The window's layout, in dialog units.
constexpr short kWidth = 220;
// The text has room for two lines: in some languages it runs on.
constexpr short kHeight = 66;
constexpr short kMargin = 8;
constexpr short kTextHeight = 20;
constexpr short kBarTop = 32;

struct WindowRun {
    InstallWork work;
    CProgressView progress;
    platform::KernelHandle thread;
};

INT_PTR CALLBACK ProgressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        WindowRun& run = *reinterpret_cast<WindowRun*>(lParam);
        run.progress.Create(window, kMargin, kBarTop, kWidth - 2 * kMargin);
        SetLanguageReadingOrder(window);
        run.thread = StartInstallThread(window, run.work);
        return FALSE;  // nothing to type into: no focus
    }
    WindowRun* run = reinterpret_cast<WindowRun*>(GetWindowLongPtrW(window, DWLP_USER));
    if (run == nullptr) return FALSE;
    if (run->progress.OnMessage(message, wParam, lParam)) return TRUE;
    if (HandleSessionEnd(window, message, wParam, run->thread.get())) return TRUE;
    if (message == kInstallEndMessage) {
        if (run->thread) WaitForSingleObject(run->thread.get(), INFINITE);
        AllowSessionEnd(window);
        run->progress.Complete();
        EndDialog(window, IDOK);
        return TRUE;
    }
    // Enter, Escape and Alt+F4 arrive as commands and WM_CLOSE: the work
    // can't be stopped half-way, so they do nothing.
    if (message == WM_COMMAND || message == WM_CLOSE) return TRUE;
    return FALSE;
}

}  // namespace

void RunWithProgressWindow(InstallWork work) {
    // Built in memory: the program's templates are the wizard's, and this
    // window has a single text beside what it makes at run time.
    // In the wizard's font for the run's language: a font without its
    // script's letters would show them as boxes.
    std::wstring face = L"MS Sans Serif";
    WORD points = 8;
    DialogTemplateFont(LoadDialogTemplate(IDD_SETUP_FRAME), &face, &points);
    platform::DialogTemplate layout(platform::Wide(LoadResString(IDS_APP_TITLE)), kWidth, kHeight,
                                    face.c_str(), points);
    layout.AddStatic(SS_CENTER | SS_NOPREFIX, kMargin, kMargin, kWidth - 2 * kMargin, kTextHeight,
                     IDC_WAIT_TEXT, platform::Wide(LoadResString(IDS_INSTALLING)));
    WindowRun run{work, CProgressView(), platform::KernelHandle()};
    const INT_PTR shown = DialogBoxIndirectParamW(ResourceModule(), layout.get(), nullptr,
                                                  ProgressWindowProc, reinterpret_cast<LPARAM>(&run));
    // Without a window the install is done all the same, with nothing shown.
    if (shown == -1) {
        InstallProgress none;
        work(none);
    }
}
