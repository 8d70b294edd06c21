// A window seen through its handle: the base of the dialogs, and the kind of
// the controls a dialog binds to its members. A CWnd does not own its window:
// a dialog destroys its own, and controls go with their dialog.
#pragma once
#include <windows.h>

#include <string>

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // Binds the object to a window made elsewhere (a dialog's control).
    void Attach(HWND hwnd) { m_hWnd = hwnd; }

    void ShowWindow(int command) const;
    void EnableWindow(bool enable) const;
    bool IsWindowVisible() const;
    bool IsWindowEnabled() const;
    void SetWindowText(const std::string& text) const;
    // The whole text, however long; empty without a window.
    std::string GetWindowText() const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Paints the window and its children now, if anything is to be painted.
    void UpdateWindow() const;
    // The window's rectangle in the client coordinates of other.
    RECT WindowRectIn(const CWnd& other) const;

protected:
    HWND m_hWnd = nullptr;
};

class CButton : public CWnd {
public:
    // BST_UNCHECKED (0), BST_CHECKED (1) or BST_INDETERMINATE (2).
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int state) const { SendMessage(BM_SETCHECK, static_cast<WPARAM>(state)); }
};

class CStatic : public CWnd {};

class CEdit : public CWnd {
public:
    void SetSel(int start, int end) const { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
    void ScrollCaret() const { SendMessage(EM_SCROLLCARET); }
};
