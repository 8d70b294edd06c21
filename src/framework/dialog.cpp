#include "framework/dialog.h"

#include "framework/win_app.h"

CDialog::~CDialog() {
    if (!m_modal && m_hwnd != nullptr) DestroyWindow();
}

INT_PTR CDialog::DoModal() {
    m_modal = true;
    INT_PTR r = DialogBoxParamA(ResourceModule(), MAKEINTRESOURCEA(m_templateId), m_parent,
                                DialogProc, reinterpret_cast<LPARAM>(this));
    m_modal = false;
    m_hwnd = nullptr;
    return r;
}

bool CDialog::Create(HWND parent) {
    m_parent = parent;
    HWND h = CreateDialogParamA(ResourceModule(), MAKEINTRESOURCEA(m_templateId), parent,
                                DialogProc, reinterpret_cast<LPARAM>(this));
    return h != nullptr;
}

bool CDialog::DestroyWindow() {
    if (m_hwnd == nullptr) return false;
    HWND h = m_hwnd;
    m_hwnd = nullptr;
    SetWindowLongPtrA(h, DWLP_USER, 0);
    return ::DestroyWindow(h) != FALSE;
}

bool CDialog::UpdateData(bool save) {
    DoDataExchange(save);
    return true;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(false);
    return TRUE;
}

void CDialog::OnOK() {
    UpdateData(true);
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(INT_PTR result) {
    if (m_hwnd != nullptr) ::EndDialog(m_hwnd, result);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CDialog* self;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        self->m_hwnd = hwnd;
        return self->OnInitDialog();
    }
    self = reinterpret_cast<CDialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (self == nullptr) return FALSE;
    INT_PTR result = 0;
    if (self->OnMessage(msg, wParam, lParam, result)) return result;
    if (msg == WM_COMMAND) return self->OnCommand(wParam, lParam);
    if (msg == WM_NCDESTROY) self->Detach(hwnd);
    return FALSE;
}

void CDialog::Detach(HWND hwnd) {
    // The window can go without DestroyWindow of this object: with its
    // parent or owner, or at the end of a modal run. Forget it so that no
    // stale handle is used or destroyed later, and stop it being the
    // application's main window.
    SetWindowLongPtrA(hwnd, DWLP_USER, 0);
    if (m_hwnd == hwnd) m_hwnd = nullptr;
    CWinApp* app = CurrentApp();
    if (app != nullptr && app->m_hMainWnd == hwnd) app->m_hMainWnd = nullptr;
}
