#include "loader/progress_window.h"

#include "loader/loader_language.h"
#include "loader/loader_text_ids.h"
#include "loader/window_calls.h"

namespace loader {

namespace {

constexpr wchar_t kClassName[] = L"TavelonBundleProgress";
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
    // Sized with the screen's scale, and as high as the line needs, wrapped
    // in the window's width with its font: a translation longer than one
    // line (or one drawn in a wider font, as Windows' Segoe UI is) gets a
    // second rather than being cut.
    const std::wstring text = LoaderText(IDS_LOADER_UNPACKING);
    HDC screen = m_calls->GetDC(nullptr);
    const int dpi = m_calls->GetDeviceCaps(screen, LOGPIXELSY);
    const int unit = MulDiv(9, dpi, 96);
    const int clientWidth = MulDiv(400, dpi, 96);
    RECT laid = {0, 0, clientWidth - unit * 4, 0};
    HGDIOBJ oldFont = m_font ? m_calls->SelectObject(screen, m_font) : nullptr;
    m_calls->DrawTextW(screen, text.c_str(), -1, &laid, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    if (oldFont) m_calls->SelectObject(screen, oldFont);
    m_calls->ReleaseDC(nullptr, screen);
    const int lineHeight = laid.bottom > unit * 3 ? laid.bottom : unit * 3;
    m_bar = {unit * 2, unit * 2 + lineHeight, clientWidth - unit * 2, unit * 4 + lineHeight};
    RECT frame = {0, 0, clientWidth, m_bar.bottom + unit};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_BORDER;
    // In a language read right to left the window is mirrored (its line
    // stands on the right, the bar fills from the right) and its texts read
    // from the right.
    const bool rightToLeft = LoaderReadsRightToLeft();
    const DWORD exStyle = rightToLeft ? WS_EX_LAYOUTRTL | WS_EX_RTLREADING : 0;
    m_calls->AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = (m_calls->GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (m_calls->GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    m_window = m_calls->CreateWindowExW(exStyle, kClassName, LoaderText(IDS_LOADER_CAPTION).c_str(), style, left, top,
                                        width, height, nullptr, nullptr, m_instance, this);
    if (m_window) {
        m_calls->SetWindowLongW(m_window, GWLP_USERDATA, reinterpret_cast<LONG>(this));
        // The line is a static control of its own above the bar (which is
        // drawn): it wraps as the wizard's texts do.
        HWND line = m_calls->CreateWindowExW(rightToLeft ? WS_EX_RTLREADING : 0, L"STATIC", text.c_str(),
                                             WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, unit * 2, unit,
                                             clientWidth - unit * 4, lineHeight, m_window,
                                             nullptr, m_instance, nullptr);
        if (line && m_font) m_calls->SendMessageW(line, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        m_calls->ShowWindow(m_window, SW_SHOWNORMAL);
        m_calls->UpdateWindow(m_window);
    }
}

void ProgressWindow::Update(uint64_t done, uint64_t total) {
    const DWORD now = GetTickCount();
    if (!m_window) {
        if (m_tried || now - m_started < kShowAfterMs) return;
        m_tried = true;
        Create();
        if (!m_window) return;
    }
    if (now - m_lastPump < 30 && done < total) return;
    m_lastPump = now;
    // In floating point: a 64-bit division would bring in the compiler's
    // library routine and its unwind tables, a section of the file more.
    const int permille = total == 0 ? 1000 : static_cast<int>(static_cast<double>(done) * 1000.0 / static_cast<double>(total));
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
    RECT bar = m_bar;
    m_calls->FrameRect(dc, &bar, m_calls->GetSysColorBrush(COLOR_BTNSHADOW));
    bar.left += 2;
    bar.top += 2;
    bar.right -= 2;
    bar.bottom -= 2;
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
