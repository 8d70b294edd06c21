/*
 * Moves values between dialog controls and variables, in the direction m_bSaveAndValidate gives.
 * Each DDX function gets its window from PrepareCtrl and leaves its value alone when there is
 * none, so one missing control marks the exchange as failed without stopping the others.
 */
#include "framework/data_exchange.h"
#include "platform/wide_text.h"

namespace {

bool IsRadioButton(HWND control) {
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) return true;
    const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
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
    // Attached in both directions, so the first loading already binds the member.
    if (hwnd != nullptr) control.Attach(hwnd);
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    HWND hwnd = pDX->PrepareCtrl(id);
    if (hwnd == nullptr) return;
    if (!pDX->m_bSaveAndValidate) {
        SetWindowTextW(hwnd, platform::Wide(value).c_str());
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
        value = static_cast<int>(SendMessageW(hwnd, BM_GETCHECK, 0, 0));
    else
        SendMessageW(hwnd, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* pDX, int id, int& value) {
    HWND hwnd = pDX->PrepareCtrl(id);
    if (hwnd == nullptr) return;
    // Starting from -1 also lets the first checked button win below.
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    do {
        // Other controls in the group are passed over without taking an index: for radio, label,
        // radio, the last has index 1.
        if (IsRadioButton(hwnd)) {
            if (pDX->m_bSaveAndValidate) {
                if (value == -1 && SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
            } else {
                SendMessageW(hwnd, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        // Follows the dialog's control order. The group style is tested only after this step, so
        // the first button's own WS_GROUP doesn't end the loop.
        hwnd = GetWindow(hwnd, GW_HWNDNEXT);
    } while (hwnd != nullptr && !(GetWindowLongW(hwnd, GWL_STYLE) & WS_GROUP));
}
