/*
 * Shows unpacking progress in a plain window driven by the thread that unpacks.
 * UpdateProgressWindow hands each report to Update, which creates the window after a delay, turns
 * the byte counts into thousandths and dispatches waiting messages; WM_PAINT then leads through
 * WindowProc to Paint, which draws from m_permille. Without the call table from LoadWindowCalls
 * there is no window, and Update simply returns. A window belongs to the thread that created it,
 * so Update and the destructor must run on the same one.
 */
#include "loader/progress_window.h"

#include "loader/window_calls.h"

namespace loader {

namespace {

constexpr wchar_t kClassName[] = L"TavelonBundleProgress";
constexpr wchar_t kCaption[] = L"Tavelon Setup";
constexpr wchar_t kText[] = L"Unpacking the setup files of Tavelon 6...";
constexpr DWORD kShowAfterMs = 500;

}  // namespace

ProgressWindow::ProgressWindow(HINSTANCE instance) : m_instance(instance), m_started(GetTickCount()) {}

ProgressWindow::~ProgressWindow() {
    // A window or a font implies that m_calls is set, because Create makes both after that check.
    // The font goes last, once no paint can select it.
    if (m_window) m_calls->DestroyWindow(m_window);
    if (m_font) m_calls->DeleteObject(m_font);
}

void ProgressWindow::Create() {
    m_calls = LoadWindowCalls();
    if (!m_calls) return;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = m_instance;
    windowClass.hCursor = m_calls->LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    windowClass.hIcon = m_calls->LoadIconW(m_instance, MAKEINTRESOURCEW(1));
    m_calls->RegisterClassW(&windowClass);
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (m_calls->SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        m_font = m_calls->CreateFontIndirectW(&metrics.lfMessageFont);
    // Sized from the font, so it grows with the screen's scale.
    HDC screen = m_calls->GetDC(nullptr);
    const int dpi = m_calls->GetDeviceCaps(screen, LOGPIXELSY);
    m_calls->ReleaseDC(nullptr, screen);
    // The client size at 96 dpi; at 144 dpi it becomes 540 by 114. AdjustWindowRectEx adds caption
    // and border and moves left and top below zero, so the outer size is taken as differences.
    RECT frame = {0, 0, MulDiv(360, dpi, 96), MulDiv(76, dpi, 96)};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_BORDER;
    m_calls->AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = (m_calls->GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (m_calls->GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    m_window = m_calls->CreateWindowExW(0, kClassName, kCaption, style, left, top, width, height, nullptr, nullptr,
                                        m_instance, this);
    if (m_window) {
        // Messages sent inside CreateWindowExW arrive before this pointer is stored, so WindowProc
        // has to cope with a null self.
        m_calls->SetWindowLongW(m_window, GWLP_USERDATA, reinterpret_cast<LONG>(this));
        m_calls->ShowWindow(m_window, SW_SHOWNORMAL);
        m_calls->UpdateWindow(m_window);
    }
}

void ProgressWindow::Update(uint64_t done, uint64_t total) {
    const DWORD now = GetTickCount();
    if (!m_window) {
        // The unsigned subtraction stays right when the tick count wraps to zero. m_tried lets
        // Create run once, so a failure isn't repeated with each report.
        if (m_tried || now - m_started < kShowAfterMs) return;
        m_tried = true;
        Create();
        if (!m_window) return;
    }
    // Reports less than 30 ms apart are dropped to keep small pieces cheap, but the final one
    // passes so that the bar can reach its end.
    if (now - m_lastPump < 30 && done < total) return;
    m_lastPump = now;
    // An empty payload counts as complete; 1 of 3 bytes gives 333.
    const int permille = total == 0 ? 1000 : static_cast<int>(done * 1000 / total);
    if (permille != m_permille) {
        m_permille = permille;
        m_calls->InvalidateRect(m_window, nullptr, FALSE);
    }
    MSG message;
    while (m_calls->PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        m_calls->TranslateMessage(&message);
        m_calls->DispatchMessageW(&message);
    }
}

void ProgressWindow::Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = m_calls->BeginPaint(window, &paint);
    RECT client;
    m_calls->GetClientRect(window, &client);
    m_calls->FillRect(dc, &client, m_calls->GetSysColorBrush(COLOR_BTNFACE));
    // In a client area of 360 by 76 the unit is 9: the text runs from 9 to 36 and the bar from 45
    // to 63.
    const int unit = client.bottom / 8;
    HGDIOBJ oldFont = m_font ? m_calls->SelectObject(dc, m_font) : nullptr;
    m_calls->SetBkMode(dc, TRANSPARENT);
    m_calls->SetTextColor(dc, m_calls->GetSysColor(COLOR_BTNTEXT));
    RECT text = {unit * 2, unit, client.right - unit * 2, unit * 4};
    m_calls->DrawTextW(dc, kText, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    if (oldFont) m_calls->SelectObject(dc, oldFont);
    RECT bar = {unit * 2, unit * 5, client.right - unit * 2, unit * 7};
    m_calls->FrameRect(dc, &bar, m_calls->GetSysColorBrush(COLOR_BTNSHADOW));
    bar.left += 2;
    bar.top += 2;
    bar.right -= 2;
    bar.bottom -= 2;
    // At that size the inside runs from 20 to 340, so 500 thousandths fill 160 pixels and end at
    // 180.
    bar.right = bar.left + MulDiv(bar.right - bar.left, m_permille, 1000);
    m_calls->FillRect(dc, &bar, m_calls->GetSysColorBrush(COLOR_HIGHLIGHT));
    m_calls->EndPaint(window, &paint);
}

LRESULT CALLBACK ProgressWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowCalls* calls = LoadWindowCalls();
    auto* self = reinterpret_cast<ProgressWindow*>(calls->GetWindowLongW(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT:
        if (self) {
            self->Paint(window);
            return 0;
        }
        break;
    case WM_CLOSE:
        return 0;  // unpacking can't be stopped half-way
    default:
        break;
    }
    return calls->DefWindowProcW(window, message, wParam, lParam);
}

void UpdateProgressWindow(void* context, uint64_t done, uint64_t total) {
    static_cast<ProgressWindow*>(context)->Update(done, total);
}

}  // namespace loader
