// Modal and modeless dialogs made from resource templates. A derived class
// handles messages by overriding the virtual handlers or OnMessage, which
// stands in for a message map.
#pragma once
#include <windows.h>

class CDialog {
public:
    CDialog(UINT templateId, HWND parent = nullptr) : m_templateId(templateId), m_parent(parent) {}
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog modally; the result passed to EndDialog, or -1 when
    // the template can't be loaded.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless as a child of parent; false on failure.
    virtual bool Create(HWND parent);
    virtual bool DestroyWindow();

    HWND GetSafeHwnd() const { return m_hwnd; }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hwnd, id); }

    // Data exchange: save true copies controls into members, false the reverse.
    bool UpdateData(bool save = true);

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(bool /*save*/) {}
    virtual void OnOK();
    virtual void OnCancel();
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Any other message; return true when handled, with result set.
    virtual bool OnMessage(UINT /*msg*/, WPARAM, LPARAM, INT_PTR& /*result*/) { return false; }
    void EndDialog(INT_PTR result);

    HWND m_hwnd = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Detach(HWND hwnd);

    UINT m_templateId;
    HWND m_parent;
    bool m_modal = false;
};
