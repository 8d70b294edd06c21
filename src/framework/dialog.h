// Modal and modeless dialogs made from resource templates. A derived class
// names its controls in DoDataExchange, routes button clicks through its
// message map (GetMessageMap) and handles other messages by overriding
// the virtual handlers or OnMessage.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

#include "framework/data_exchange.h"
#include "framework/wnd.h"

class CDialog;

// One entry of a message map: a command from control id with notification
// code calls handler.
using CommandHandler = void (CDialog::*)();
struct CommandEntry {
    UINT id;
    UINT code;
    CommandHandler handler;
};
struct MessageMap {
    const CommandEntry* entries;
    size_t count;
};

// The entry for a click on button id, handled by a member of a dialog class.
template <class T>
CommandEntry OnClicked(UINT id, void (T::*handler)()) {
    return CommandEntry{id, BN_CLICKED, static_cast<CommandHandler>(handler)};
}

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr)
        : m_templateId(templateId), m_parent(parent) {}
    ~CDialog() override;

    // Runs the dialog modally on the constructor's template; the result
    // passed to EndDialog, or -1 when the template can't be loaded. A dialog
    // without a parent opens centred on the screen.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless on templateId, as a child of parent when
    // the template has the child style; false on failure.
    virtual bool Create(UINT templateId, CWnd* parent = nullptr);
    // Destroys the window: true when it has gone. A derived dialog may refuse
    // (return false and keep its window), for example to keep the user on a
    // page whose values don't pass its checks.
    virtual bool DestroyWindow();

    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    void SetDlgItemText(int id, const std::string& text) const;
    void ShowDlgItem(int id, bool show) const;

    // Data exchange: save true copies controls into members, false the
    // reverse. False when a control that DoDataExchange names is missing.
    bool UpdateData(bool save = true);

protected:
    virtual const MessageMap* GetMessageMap() const;
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* /*pDX*/) {}
    virtual void OnOK();
    virtual void OnCancel();
    // Any other message; return true when handled, with result set.
    virtual bool OnMessage(UINT /*msg*/, WPARAM, LPARAM, INT_PTR& /*result*/) { return false; }
    void EndDialog(INT_PTR result);
    // Moves the focus to control as the dialog manager does (the default
    // button follows it).
    void GotoDlgCtrl(const CWnd& control) const;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    bool IsChildDialog() const;
    void CenterOnScreen() const;
    void Detach(HWND hwnd);

    UINT m_templateId;
    CWnd* m_parent;
    bool m_modal = false;
};
