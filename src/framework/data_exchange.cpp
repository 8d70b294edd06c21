#include "framework/data_exchange.h"

namespace {

bool IsRadioButton(HWND control) {
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) return true;
    const LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id) {
    HWND control = m_dialog != nullptr ? GetDlgItem(m_dialog, id) : nullptr;
    if (control == nullptr) m_failed = true;
    return control;
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    HWND hwnd = pDX->PrepareCtrl(id);
    if (hwnd != nullptr) control.Attach(hwnd);
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    HWND hwnd = pDX->PrepareCtrl(id);
    if (hwnd == nullptr) return;
    if (!pDX->m_bSaveAndValidate) {
        SetWindowTextA(hwnd, value.c_str());
        return;
    }
    CWnd control;
    control.Attach(hwnd);
    value = control.GetWindowText();
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    HWND hwnd = pDX->PrepareCtrl(id);
    if (hwnd == nullptr) return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(SendMessageA(hwnd, BM_GETCHECK, 0, 0));
    else
        SendMessageA(hwnd, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* pDX, int id, int& value) {
    HWND hwnd = pDX->PrepareCtrl(id);
    if (hwnd == nullptr) return;
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    do {
        if (IsRadioButton(hwnd)) {
            if (pDX->m_bSaveAndValidate) {
                if (value == -1 && SendMessageA(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
            } else {
                SendMessageA(hwnd, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        hwnd = GetWindow(hwnd, GW_HWNDNEXT);
    } while (hwnd != nullptr && !(GetWindowLongA(hwnd, GWL_STYLE) & WS_GROUP));
}
