#include "wizard/progress_window.h"

#include <string>
#include <vector>

#include "framework/string_table.h"
#include "framework/win_app.h"
#include "platform/handles.h"
#include "wizard/progress_view.h"
#include "wizard/session_end.h"
#include "resources/resource.h"

namespace {

// The window's layout, in dialog units.
constexpr short kWidth = 220;
constexpr short kHeight = 56;
constexpr short kMargin = 8;
constexpr short kTextHeight = 10;
constexpr short kBarTop = 22;

// A dialog template built in memory: the program's templates are the
// wizard's, and this window has a single text beside what it makes at run
// time.
class WindowTemplate {
public:
    WindowTemplate(const std::string& caption, const std::string& waitText) {
        Double(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
        Double(0);
        Add({1, 0, 0, kWidth, kHeight});  // one control; position and size
        Add({0, 0});                      // no menu, the dialog class
        Text(caption);
        Add({8});
        Text("MS Sans Serif");
        if (m_words.size() % 2 != 0) m_words.push_back(0);  // items are DWORD aligned
        Double(WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX);
        Double(0);
        Add({kMargin, kMargin, kWidth - 2 * kMargin, kTextHeight});
        Add({static_cast<WORD>(IDC_WAIT_TEXT), 0xFFFF, 0x0082});  // a static control
        Text(waitText);
        Add({0});  // no creation data
    }
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void Add(std::initializer_list<WORD> words) { m_words.insert(m_words.end(), words); }
    void Double(DWORD value) { Add({LOWORD(value), HIWORD(value)}); }
    void Text(const std::string& text) {
        const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
        if (length <= 0) {
            Add({0});
            return;
        }
        std::vector<wchar_t> wide(static_cast<size_t>(length));
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
        for (wchar_t c : wide) m_words.push_back(static_cast<WORD>(c));
    }

    std::vector<WORD> m_words;
};

struct WindowRun {
    InstallWork work;
    CProgressView progress;
    platform::KernelHandle thread;
};

INT_PTR CALLBACK ProgressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        WindowRun& run = *reinterpret_cast<WindowRun*>(lParam);
        run.progress.Create(window, kMargin, kBarTop, kWidth - 2 * kMargin);
        run.thread = StartInstallThread(window, run.work);
        return FALSE;  // nothing to type into: no focus
    }
    WindowRun* run = reinterpret_cast<WindowRun*>(GetWindowLongPtrA(window, DWLP_USER));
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
    const WindowTemplate layout(LoadResString(IDS_APP_TITLE), LoadResString(IDS_INSTALLING));
    WindowRun run{work, CProgressView(), platform::KernelHandle()};
    const INT_PTR shown = DialogBoxIndirectParamA(ResourceModule(), layout.get(), nullptr,
                                                  ProgressWindowProc, reinterpret_cast<LPARAM>(&run));
    // Without a window the install is done all the same, with nothing shown.
    if (shown == -1) {
        InstallProgress none;
        work(none);
    }
}
