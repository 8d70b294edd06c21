#include "loader/progress_window.h"

namespace loader {

namespace {

constexpr wchar_t kClassName[] = L"TavelonBundleProgress";
constexpr wchar_t kCaption[] = L"Tavelon Setup";
constexpr wchar_t kText[] = L"Unpacking the setup files of Tavelon 6...";
constexpr DWORD kShowAfterMs = 500;

}  // namespace

ProgressWindow::ProgressWindow(HINSTANCE instance) : m_instance(instance), m_started(GetTickCount()) {}

ProgressWindow::~ProgressWindow() {
    if (m_window) DestroyWindow(m_window);
    if (m_font) DeleteObject(m_font);
}

void ProgressWindow::Create() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = m_instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    windowClass.hIcon = LoadIconW(m_instance, MAKEINTRESOURCEW(1));
    RegisterClassW(&windowClass);
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        m_font = CreateFontIndirectW(&metrics.lfMessageFont);
    // Sized from the font, so it grows with the screen's scale.
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    RECT frame = {0, 0, MulDiv(360, dpi, 96), MulDiv(76, dpi, 96)};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_BORDER;
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    m_window = CreateWindowExW(0, kClassName, kCaption, style, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr, nullptr,
                               m_instance, this);
    if (m_window) {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(m_window, SW_SHOWNORMAL);
        UpdateWindow(m_window);
    }
}

void ProgressWindow::Update(uint64_t done, uint64_t total) {
    const DWORD now = GetTickCount();
    if (!m_window) {
        if (now - m_started < kShowAfterMs) return;
        Create();
    }
    if (now - m_lastPump < 30 && done < total) return;
    m_lastPump = now;
    const int permille = total == 0 ? 1000 : static_cast<int>(done * 1000 / total);
    if (permille != m_permille && m_window) {
        m_permille = permille;
        InvalidateRect(m_window, nullptr, FALSE);
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void ProgressWindow::Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const int unit = client.bottom / 8;
    HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT text = {unit * 2, unit, client.right - unit * 2, unit * 4};
    DrawTextW(dc, kText, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    if (oldFont) SelectObject(dc, oldFont);
    RECT bar = {unit * 2, unit * 5, client.right - unit * 2, unit * 7};
    FrameRect(dc, &bar, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&bar, -2, -2);
    bar.right = bar.left + MulDiv(bar.right - bar.left, m_permille, 1000);
    FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
    EndPaint(window, &paint);
}

LRESULT CALLBACK ProgressWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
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
    return DefWindowProcW(window, message, wParam, lParam);
}

void UpdateProgressWindow(void* context, uint64_t done, uint64_t total) {
    static_cast<ProgressWindow*>(context)->Update(done, total);
}

}  // namespace loader
