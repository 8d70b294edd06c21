/*
 * Shows unpacking progress in a modeless dialog whose template is built in memory. Progress
 * supplies a callback that leads to Advance; once the delay has passed, Advance creates the
 * dialog, stores the share done in its DWLP_USER slot and pumps messages. The owner-drawn bar then
 * asks WindowProc to paint it, which reads the slot back and calls DrawBar. Creation, pumping and
 * destruction must happen on one thread, since a dialog belongs to the thread that made it.
 */
#include "loader/unpack_window.h"

#include <initializer_list>
#include <vector>

#include "loader/loader_texts.h"

namespace loader {

namespace {

// The layout of setup.exe's -passive window, in dialog units.
constexpr short kWidth = 220;
constexpr short kHeight = 56;
constexpr short kMargin = 8;
constexpr short kTextHeight = 10;
constexpr short kBarTop = 22;
constexpr short kBarHeight = 10;
constexpr WORD kTextId = 100;
constexpr WORD kBarId = 101;

// The dialog template, built in memory.
class WindowTemplate {
public:
    WindowTemplate() {
        Double(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
        Double(0);
        // The count must match the Control calls below. The zero position is replaced by
        // DS_CENTER.
        Add({2, 0, 0, kWidth, kHeight});  // two controls; position and size
        Add({0, 0});                      // no menu, the dialog class
        Text(texts::kWindowCaption);
        // DS_SETFONT makes the system expect a point size and then a face name here.
        Add({8});
        Text(L"MS Shell Dlg");
        Control(SS_CENTER | SS_NOPREFIX, kMargin, kTextHeight, kTextId, texts::kUnpacking);
        Control(SS_OWNERDRAW, kBarTop, kBarHeight, kBarId, L"");
    }
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void Control(DWORD style, short top, short height, WORD id, const wchar_t* text) {
        // A word is 2 bytes, so an odd count would end off a 4-byte boundary: 11 words (22 bytes)
        // are padded to 12.
        if (m_words.size() % 2 != 0) m_words.push_back(0);  // items are DWORD aligned
        Double(WS_CHILD | WS_VISIBLE | style);
        Double(0);
        Add({static_cast<WORD>(kMargin), static_cast<WORD>(top), static_cast<WORD>(kWidth - 2 * kMargin),
             static_cast<WORD>(height)});
        Add({id, 0xFFFF, 0x0082});  // a static control
        Text(text);
        Add({0});  // no creation data
    }
    void Add(std::initializer_list<WORD> words) { m_words.insert(m_words.end(), words); }
    // Low word first, as a DWORD lies in memory on Windows.
    void Double(DWORD value) { Add({LOWORD(value), HIWORD(value)}); }
    void Text(const wchar_t* text) {
        for (; *text != 0; ++text) m_words.push_back(static_cast<WORD>(*text));
        m_words.push_back(0);
    }

    std::vector<WORD> m_words;
};

// Draws the bar: a sunken frame, filled to the share done (in thousandths,
// kept in the window's user data).
void DrawBar(const DRAWITEMSTRUCT& item, int permille) {
    RECT frame = item.rcItem;
    DrawEdge(item.hDC, &frame, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(item.hDC, &frame, GetSysColorBrush(COLOR_BTNFACE));
    RECT done = frame;
    // Multiplied before dividing, in 64 bits, so small shares aren't lost: 200 pixels at 250 give
    // 50.
    done.right = frame.left + static_cast<LONG>((frame.right - frame.left) * static_cast<long long>(permille) / 1000);
    if (done.right > done.left) FillRect(item.hDC, &done, GetSysColorBrush(COLOR_HIGHLIGHT));
}

INT_PTR CALLBACK WindowProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) return FALSE;  // nothing to type into
    if (message == WM_DRAWITEM) {
        // DWLP_USER starts at zero, as m_permille does, so a paint before the first change shows
        // an empty bar.
        DrawBar(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam),
                static_cast<int>(GetWindowLongPtrW(window, DWLP_USER)));
        return TRUE;
    }
    return FALSE;  // no close box; Escape and Alt+F4 change nothing
}

}  // namespace

UnpackWindow::UnpackWindow(HINSTANCE instance, bool shown)
    : m_instance(instance), m_shown(shown), m_start(GetTickCount()) {}

UnpackWindow::~UnpackWindow() {
    if (m_window != nullptr) DestroyWindow(m_window);
}

void UnpackWindow::Create() {
    // The template is read during the call, so it may end with this function. Its WS_VISIBLE style
    // shows the dialog without a ShowWindow call.
    const WindowTemplate layout;
    m_window = CreateDialogIndirectParamW(m_instance, layout.get(), nullptr, WindowProc, 0);
}

bundle::UnpackProgress UnpackWindow::Progress() {
    bundle::UnpackProgress progress;
    progress.advance = [](void* window, uint64_t done, uint64_t total) {
        static_cast<UnpackWindow*>(window)->Advance(done, total);
    };
    // A bare pointer, so this window must outlive the unpacking that reports to it.
    progress.context = this;
    return progress;
}

void UnpackWindow::Advance(uint64_t done, uint64_t total) {
    if (!m_shown) return;
    if (m_window == nullptr) {
        if (GetTickCount() - m_start < kDelayMs) return;
        Create();
        if (m_window == nullptr) {
            // Keeps later pieces from trying again; unpacking goes on without a window.
            m_shown = false;
            return;
        }
    }
    // An empty payload counts as complete; 1 of 3 bytes gives 333. Reports that leave the value
    // unchanged cause no repaint.
    const int permille = total == 0 ? 1000 : static_cast<int>(done * 1000 / total);
    if (permille != m_permille) {
        m_permille = permille;
        SetWindowLongPtrW(m_window, DWLP_USER, permille);
        InvalidateRect(GetDlgItem(m_window, kBarId), nullptr, FALSE);
    }
    MSG message;
    // The null window takes in messages for any window of this thread, and the loop ends as soon
    // as none are waiting, so unpacking isn't held up.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageW(m_window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

}  // namespace loader
