// Data exchange between a dialog's controls and its members. A dialog's
// DoDataExchange names each control once; UpdateData runs it in one
// direction: saving copies the controls into the members, loading the
// members into the controls.
#pragma once
#include <windows.h>

#include <string>

#include "framework/wnd.h"

class CDataExchange {
public:
    CDataExchange(HWND dialog, bool saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_dialog(dialog) {}

    const bool m_bSaveAndValidate;

    // The dialog's control with that id; null, and the exchange failed, when
    // the dialog has none.
    HWND PrepareCtrl(int id);
    bool Failed() const { return m_failed; }

private:
    HWND m_dialog;
    bool m_failed = false;
};

// Binds control to the dialog's control id.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// The control's whole text.
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
// A check box: 0 clear, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int id, int& value);
// A group of radio buttons that starts at id and runs to the next control
// that starts a group: the index of the checked button among the group's
// radio buttons, -1 when none is checked. Loading checks the button of that
// index and clears the others.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
