/*
 * Creates a progress bar and a text line in an existing dialog and drives them from the install's
 * messages. Create comes first; the begin message then sets the bar's range, each step message
 * moves it and names the item, and Complete fills the bar and clears the text. Either handle may
 * be null, and the other methods skip what wasn't made, so the install's messages are still taken
 * in when nothing can be shown.
 */
#include "wizard/progress_view.h"

#include <commctrl.h>

#include "wizard/install_thread.h"
#include "resources/resource.h"
#include "platform/wide_text.h"

namespace {

constexpr int kBarHeight = 10;
constexpr int kItemGap = 4;
constexpr int kItemHeight = 10;

using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);

// The progress bar's window class comes with the common controls library,
// loaded once for the process. By its bare name: the process's library
// search is kept to the system folder, and the application manifest picks
// the library's version.
bool RegisterProgressClass() {
    // Set only by success, so a failed attempt is tried again at the next call.
    static bool registered = false;
    if (registered) return true;
    HMODULE controls = LoadLibraryW(L"comctl32.dll");
    if (controls == nullptr) return false;
    auto init = reinterpret_cast<InitCommonControlsExFn>(
        reinterpret_cast<void*>(GetProcAddress(controls, "InitCommonControlsEx")));
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_PROGRESS_CLASS};
    registered = init != nullptr && init(&classes);
    return registered;
}

}  // namespace

bool CProgressView::Create(HWND dialog, int left, int top, int width) {
    if (!RegisterProgressClass()) return false;
    RECT bar = {left, top, left + width, top + kBarHeight};
    RECT item = {left, top + kBarHeight + kItemGap, left + width,
                 top + kBarHeight + kItemGap + kItemHeight};
    // Converts all four edges to pixels in place, so widths and heights are taken from the
    // rectangles only afterwards.
    MapDialogRect(dialog, &bar);
    MapDialogRect(dialog, &item);
    m_bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, bar.left, bar.top,
                            bar.right - bar.left, bar.bottom - bar.top, dialog,
                            reinterpret_cast<HMENU>(IDC_INSTALL_PROGRESS), nullptr, nullptr);
    if (m_bar == nullptr) return false;
    // A path too long for the line loses its middle, not its file name.
    m_item = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX | SS_PATHELLIPSIS,
                             item.left, item.top, item.right - item.left, item.bottom - item.top, dialog,
                             reinterpret_cast<HMENU>(IDC_INSTALL_ITEM), nullptr, nullptr);
    // A control made at run time starts with the system font; this gives it the dialog's own.
    if (m_item != nullptr) SendMessageW(m_item, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    // True even without the item line, since the bar alone can show progress.
    return true;
}

bool CProgressView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kInstallBeginMessage) {
        if (m_bar != nullptr) {
            // The range runs from 0 to the number of steps, so the steps done serve directly as
            // the position.
            SendMessageW(m_bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(wParam));
            SendMessageW(m_bar, PBM_SETPOS, 0, 0);
        }
        return true;
    }
    if (message == kInstallStepMessage) {
        if (m_bar != nullptr) SendMessageW(m_bar, PBM_SETPOS, wParam, 0);
        if (m_item != nullptr)
            SetWindowTextW(m_item, platform::Wide(reinterpret_cast<const char*>(lParam)).c_str());
        // Handled even when neither control exists, so the dialog procedure looks no further.
        return true;
    }
    return false;
}

void CProgressView::Complete() {
    if (m_bar != nullptr) {
        // FALSE asks for the upper limit, which is the total from the begin message.
        const LRESULT end = SendMessageW(m_bar, PBM_GETRANGE, FALSE, 0);
        SendMessageW(m_bar, PBM_SETPOS, static_cast<WPARAM>(end), 0);
    }
    if (m_item != nullptr) SetWindowTextW(m_item, L"");
}

void CProgressView::Show(bool show) const {
    for (HWND window : {m_bar, m_item})
        if (window != nullptr) ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}
