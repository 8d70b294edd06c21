#include "framework/dialog.h"

#include "framework/resource_language.h"
#include "framework/win_app.h"
#include "platform/wide_text.h"

namespace {

const MessageMap kEmptyMap = {nullptr, 0};

HWND ParentHandle(CWnd* parent) { return parent != nullptr ? parent->GetSafeHwnd() : nullptr; }

}  // namespace

CDialog::~CDialog() {
    if (!m_modal && m_hWnd != nullptr) CDialog::DestroyWindow();
}

INT_PTR CDialog::DoModal() {
    m_modal = true;
    // By the template's own language, not the thread's (the system's
    // choice, which DialogBoxParam would take).
    const DLGTEMPLATE* layout = LoadDialogTemplate(m_templateId);
    INT_PTR r = layout != nullptr ? DialogBoxIndirectParamW(ResourceModule(), layout, ParentHandle(m_parent),
                                                            DialogProc, reinterpret_cast<LPARAM>(this))
                                  : -1;
    m_modal = false;
    m_hWnd = nullptr;
    return r;
}

bool CDialog::Create(UINT templateId, CWnd* parent) {
    m_templateId = templateId;
    m_parent = parent;
    const DLGTEMPLATE* layout = LoadDialogTemplate(templateId);
    HWND h = layout != nullptr ? CreateDialogIndirectParamW(ResourceModule(), layout, ParentHandle(parent),
                                                            DialogProc, reinterpret_cast<LPARAM>(this))
                               : nullptr;
    return h != nullptr;
}

bool CDialog::DestroyWindow() {
    if (m_hWnd == nullptr) return false;
    HWND h = m_hWnd;
    Detach(h);
    return ::DestroyWindow(h) != FALSE;
}

void CDialog::SetDlgItemText(int id, const std::string& text) const {
    ::SetDlgItemTextW(m_hWnd, id, platform::Wide(text).c_str());
}

void CDialog::ShowDlgItem(int id, bool show) const {
    HWND item = GetDlgItem(id);
    if (item != nullptr) ::ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

bool CDialog::UpdateData(bool save) {
    CDataExchange dx(m_hWnd, save);
    DoDataExchange(&dx);
    return !dx.Failed();
}

const MessageMap* CDialog::GetMessageMap() const { return &kEmptyMap; }

BOOL CDialog::OnInitDialog() {
    UpdateData(false);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(INT_PTR result) {
    if (m_hWnd != nullptr) ::EndDialog(m_hWnd, result);
}

void CDialog::GotoDlgCtrl(const CWnd& control) const {
    if (m_hWnd != nullptr && control.GetSafeHwnd() != nullptr)
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control.GetSafeHwnd()), TRUE);
}

bool CDialog::IsChildDialog() const {
    return m_hWnd != nullptr && (GetWindowLongW(m_hWnd, GWL_STYLE) & WS_CHILD) != 0;
}

void CDialog::CenterOnScreen() const {
    RECT window;
    RECT area;
    if (!GetWindowRect(m_hWnd, &window) || !SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
        return;
    const int x = area.left + ((area.right - area.left) - (window.right - window.left)) / 2;
    const int y = area.top + ((area.bottom - area.top) - (window.bottom - window.top)) / 2;
    SetWindowPos(m_hWnd, nullptr, x > area.left ? x : area.left, y > area.top ? y : area.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // A click that a disabled button can't have made: Escape, the close box
    // and Enter arrive as the Cancel and OK commands whatever the state of
    // their buttons, so a dialog that disables Cancel would still be left.
    if (code == BN_CLICKED) {
        HWND control = lParam != 0 ? reinterpret_cast<HWND>(lParam) : GetDlgItem(static_cast<int>(id));
        if (control != nullptr && !::IsWindowEnabled(control)) return TRUE;
    }
    const MessageMap* map = GetMessageMap();
    for (size_t i = 0; i < map->count; ++i) {
        const CommandEntry& entry = map->entries[i];
        if (entry.id == id && entry.code == code) {
            (this->*entry.handler)();
            return TRUE;
        }
    }
    if (id != IDOK && id != IDCANCEL) return FALSE;
    // A page inside another dialog gets these from its own controls (Escape
    // in a multi-line edit closes the edit's parent): they are meant for
    // the dialog around it.
    if (IsChildDialog()) {
        ::SendMessageW(GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        return TRUE;
    }
    if (id == IDOK) OnOK();
    else OnCancel();
    return TRUE;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CDialog* self;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        self->m_hWnd = hwnd;
        if (self->m_modal && self->m_parent == nullptr) self->CenterOnScreen();
        SetLanguageReadingOrder(hwnd);
        return self->OnInitDialog();
    }
    self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (self == nullptr) return FALSE;
    INT_PTR result = 0;
    if (self->OnMessage(msg, wParam, lParam, result)) return result;
    if (msg == WM_COMMAND) return self->OnCommand(wParam, lParam);
    if (msg == WM_NCDESTROY) self->Detach(hwnd);
    return FALSE;
}

void CDialog::Detach(HWND hwnd) {
    // Called as the window goes, by DestroyWindow or without it: with its
    // parent or owner, or at the end of a modal run. Forget it so that no
    // stale handle is used or destroyed later, and stop it being the
    // application's main window.
    SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    if (m_hWnd == hwnd) m_hWnd = nullptr;
    CWinApp* app = CurrentApp();
    if (app != nullptr && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}
