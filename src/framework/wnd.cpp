/*
 * Forwards calls to the Win32 functions for the stored handle, converting text between narrow and
 * wide strings. Without a handle, actions do nothing and queries give false, 0, empty text or a
 * zero rectangle.
 */
#include "framework/wnd.h"

#include <vector>
#include "platform/wide_text.h"

void CWnd::ShowWindow(int command) const {
    if (m_hWnd != nullptr) ::ShowWindow(m_hWnd, command);
}

void CWnd::EnableWindow(bool enable) const {
    if (m_hWnd != nullptr) ::EnableWindow(m_hWnd, enable ? TRUE : FALSE);
}

bool CWnd::IsWindowVisible() const { return m_hWnd != nullptr && ::IsWindowVisible(m_hWnd); }

bool CWnd::IsWindowEnabled() const { return m_hWnd != nullptr && ::IsWindowEnabled(m_hWnd); }

void CWnd::SetWindowText(const std::string& text) const {
    if (m_hWnd != nullptr) ::SetWindowTextW(m_hWnd, platform::Wide(text).c_str());
}

std::string CWnd::GetWindowText() const {
    if (m_hWnd == nullptr) return std::string();
    int length = ::GetWindowTextLengthW(m_hWnd);
    if (length <= 0) return std::string();
    // The length leaves out the terminating null: 5 characters need 6 units. The count copied
    // sizes the result, as the text may change between the calls.
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
    int n = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
    return platform::Narrow(text.data(), n > 0 ? static_cast<size_t>(n) : 0);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return m_hWnd != nullptr ? ::SendMessageW(m_hWnd, message, wParam, lParam) : 0;
}

void CWnd::UpdateWindow() const {
    if (m_hWnd != nullptr) ::UpdateWindow(m_hWnd);
}

// Both corners are mapped from screen coordinates; when other has no window, they stay screen
// coordinates.
RECT CWnd::WindowRectIn(const CWnd& other) const {
    RECT rect = {0, 0, 0, 0};
    if (m_hWnd == nullptr) return rect;
    ::GetWindowRect(m_hWnd, &rect);
    ::MapWindowPoints(nullptr, other.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}
