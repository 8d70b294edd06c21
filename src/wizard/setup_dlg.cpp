#include "wizard/setup_dlg.h"

#include <objbase.h>

#include "base/product.h"
#include "base/elevated_run.h"
#include "base/setup_state.h"
#include "framework/message_box.h"
#include "framework/string_table.h"
#include "platform/deferred_ops.h"
#include "platform/elevation.h"
#include "wizard/session_end.h"
#include "platform/format_text.h"
#include "platform/paths.h"
#include "platform/run_log.h"
#include "platform/shell_start.h"
#include "wizard/agreement_dlg.h"
#include "wizard/folder_dlg.h"
#include "wizard/group_dlg.h"
#include "wizard/into_dlg.h"
#include "resources/resource.h"
#include "wizard/start_dlg.h"

namespace {

// Indexes of the page sequence.
constexpr int kWelcome = 0;
constexpr int kAgreement = 1;
constexpr int kDestination = 2;
constexpr int kGroup = 3;
constexpr int kReady = 4;
constexpr int kInstalled = 5;

// The distance of a page from the picture's right edge, in pixels.
constexpr int kPageGap = 4;

// The picture's place in the frame's template, in dialog units.
constexpr RECT kPicturePlace = {11, 8, 11 + 81, 8 + 161};

// The progress bar on the ready page, below its wait text (dialog units).
constexpr int kProgressLeft = 5;
constexpr int kProgressTop = 104;
constexpr int kProgressWidth = 207;

// Drops the keys and clicks waiting in this thread's queue: what a person
// typed or clicked while the install ran was meant for the installing
// window, not for the Finish button that replaces it.
void DropQueuedInput() {
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

}  // namespace

CSetupDlg::CSetupDlg(InstallWork installWork)
    : CDialog(IDD_SETUP_FRAME), m_installWork(installWork) {}

CSetupDlg::~CSetupDlg() = default;

const MessageMap* CSetupDlg::GetMessageMap() const {
    static const CommandEntry entries[] = {OnClicked(IDC_BACK, &CSetupDlg::OnBack)};
    static const MessageMap map = {entries, 1};
    return &map;
}

void CSetupDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDCANCEL, m_cancelButton);
    DDX_Control(pDX, IDC_SIDE_ART, m_picture);
    DDX_Control(pDX, IDC_BACK, m_backButton);
    DDX_Control(pDX, IDOK, m_nextButton);
}

BOOL CSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_sidePicture.Fit(GetSafeHwnd(), m_picture.GetSafeHwnd(), kPicturePlace);
    nextButtonText = m_nextButton.GetWindowText();
    cancelButtonText = m_cancelButton.GetWindowText();
    OnOK();
    return FALSE;  // the step has placed the focus
}

bool CSetupDlg::LeaveShownPage() {
    if (m_page == nullptr) return true;
    if (!m_page->DestroyWindow()) return false;
    m_page.reset();
    return true;
}

void CSetupDlg::OnOK() {
    if (m_installing) return;
    // The ready page stays through the install and the finished state.
    if (m_pageIndex < kReady && !LeaveShownPage()) return;
    ++m_pageIndex;
    EnterStep();
}

void CSetupDlg::OnBack() {
    // Back is hidden on the welcome page and disabled from the install on;
    // a click that reaches here anyway has nowhere to go.
    if (m_installing || m_pageIndex <= kWelcome || m_pageIndex > kReady) return;
    if (!LeaveShownPage()) return;
    --m_pageIndex;
    EnterStep();
}

void CSetupDlg::OnCancel() {
    if (m_installing) return;
    if (AppMessageBox(LoadResString(IDS_CANCEL_QUESTION), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
        IDYES)
        CDialog::OnCancel();
}

void CSetupDlg::EnterStep() {
    if (m_caption.empty()) m_caption = GetWindowText();
    if (m_pageIndex != kAgreement) {
        m_nextButton.SetWindowText(nextButtonText);
        m_cancelButton.SetWindowText(cancelButtonText);
    }
    UINT templateId;
    switch (m_pageIndex) {
    case kWelcome:
        m_page.reset(new CIntoDlg(this));
        templateId = IDD_WELCOME;
        m_backButton.ShowWindow(SW_HIDE);
        break;
    case kAgreement:
        ShowAgreementPage();
        return;
    case kDestination:
        m_page.reset(new CFolderDlg(this));
        templateId = IDD_FOLDER;
        break;
    case kGroup:
        m_page.reset(new CGroupDlg(this));
        templateId = IDD_GROUP;
        break;
    case kReady:
        m_page.reset(new CStartDlg(this));
        templateId = IDD_START;
        break;
    case kInstalled:
        InstallStep();
        return;
    default:
        FinishStep();
        return;
    }
    m_page->Create(templateId, this);
    SetWindowText(m_caption);
    m_picture.ShowWindow(SW_SHOW);
    m_nextButton.EnableWindow(true);
    GotoDlgCtrl(m_nextButton);
    PlacePageBesidePicture();
}

void CSetupDlg::ShowAgreementPage() {
    m_nextButton.SetWindowText(LoadResString(IDS_YES));
    m_cancelButton.SetWindowText(LoadResString(IDS_NO));
    m_backButton.ShowWindow(SW_SHOW);
    m_picture.ShowWindow(SW_HIDE);
    // The page places and shows itself where the picture was.
    m_page.reset(new CAgreementDlg(this));
    m_page->Create(IDD_AGREEMENT, this);
    SetWindowText(LoadResString(IDS_AGREEMENT_CAPTION));
    // Reached by "< Back", the focus would stay on Back, which the dialog
    // manager then makes the default button: Enter has to mean "Yes".
    GotoDlgCtrl(m_nextButton);
}

void CSetupDlg::PlacePageBesidePicture() {
    if (m_page == nullptr) return;
    const RECT picture = m_picture.WindowRectIn(*this);
    SetWindowPos(m_page->GetSafeHwnd(), HWND_TOP, picture.right + kPageGap, picture.top, 0, 0,
                 SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CSetupDlg::InstallStep() {
    CDialog& page = *m_page;
    page.ShowDlgItem(IDC_READY_TEXT, false);
    page.ShowDlgItem(IDC_READY_HINT, false);
    page.ShowDlgItem(IDC_WAIT_TEXT, true);
    // Made once: a declined request for rights comes back to this page.
    if (page.GetDlgItem(IDC_INSTALL_PROGRESS) == nullptr)
        m_progress.Create(page.GetSafeHwnd(), kProgressLeft, kProgressTop, kProgressWidth);
    m_progress.Show(true);
    // The wait text and the empty bar are on screen before the work starts.
    page.UpdateWindow();
    m_backButton.EnableWindow(false);
    m_nextButton.EnableWindow(false);
    m_cancelButton.EnableWindow(false);
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));

    m_installing = true;
    g_setup.progressWindow = m_hWnd;  // for an elevated run's reports
    m_installThread = StartInstallThread(m_hWnd, m_installWork);
}

bool CSetupDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    if (!m_installing) return false;
    if (HandleSessionEnd(m_hWnd, msg, wParam, m_installThread.get())) {
        result = TRUE;
        return true;
    }
    if (m_progress.OnMessage(msg, wParam, lParam)) {
        result = TRUE;
        return true;
    }
    if (msg == WM_COPYDATA && lParam != 0) {
        // The progress of the elevated run that does this install.
        bool begin = false;
        int number = 0;
        std::string item;
        if (ReadProgressData(*reinterpret_cast<const COPYDATASTRUCT*>(lParam), &begin, &number, &item))
            m_progress.OnMessage(begin ? kInstallBeginMessage : kInstallStepMessage, static_cast<WPARAM>(number),
                                 reinterpret_cast<LPARAM>(item.c_str()));
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TRUE);
        result = TRUE;
        return true;
    }
    if (msg == kInstallEndMessage) {
        InstallEnded();
        result = TRUE;
        return true;
    }
    if (msg == WM_SETCURSOR) {
        // The window now handles the mouse during the install: each move
        // would put the class's arrow back.
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TRUE);
        result = TRUE;
        return true;
    }
    return false;
}

void CSetupDlg::InstallEnded() {
    if (m_installThread) WaitForSingleObject(m_installThread.get(), INFINITE);
    m_installThread.reset();
    AllowSessionEnd(m_hWnd);
    DropQueuedInput();
    m_installing = false;

    CDialog& page = *m_page;
    if (g_setup.elevationDeclined) {
        ReturnToReadyPage();
        return;
    }
    m_progress.Complete();
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    m_nextButton.EnableWindow(true);
    m_nextButton.SetWindowText(LoadResString(IDS_FINISH_BUTTON));
    page.ShowDlgItem(IDC_WAIT_TEXT, false);
    m_progress.Show(false);
    page.ShowDlgItem(IDC_RUN_AFTER, true);
    // "Run Tavelon" can only start a product that is there, and not while
    // some of its files wait for the restart: it would run old and new
    // files together.
    const std::string productFile = g_setup.installDir + product::kMainExeSuffix;
    const bool restartPending = RestartOperationsRegistered() || g_setup.restartPendingElsewhere;
    // Only the person's desktop shell starts the product, so that it
    // doesn't run with the installer's rights: without one it isn't offered.
    // A wizard without administrator rights starts it itself, as the person.
    const bool shell = !platform::HoldsAdminRights() || platform::DesktopShellAnswers();
    if (!shell) runlog::Write("no desktop shell answers: \"Run Tavelon\" is not offered");
    if (restartPending || !shell) CheckDlgButton(page.GetSafeHwnd(), IDC_RUN_AFTER, BST_UNCHECKED);
    ::EnableWindow(page.GetDlgItem(IDC_RUN_AFTER), shell && !restartPending && platform::PathExists(productFile) &&
                                                       !platform::FolderExists(productFile));
    if (!g_setup.installFailed && restartPending) {
        // A person's own installation leaves its files to the person's next
        // sign-in (HKEY_CURRENT_USER's RunOnce), not to a restart.
        page.SetDlgItemText(IDC_READY_TEXT, LoadResString(g_setup.machineScope ? IDS_INSTALLED_AFTER_RESTART
                                                                                : IDS_INSTALLED_AFTER_SIGN_IN));
        page.SetDlgItemText(IDC_READY_HINT,
                            LoadResString(g_setup.machineScope ? IDS_RESTART_BEFORE_RUN : IDS_SIGN_IN_BEFORE_RUN));
    } else if (!g_setup.installFailed) {
        page.SetDlgItemText(IDC_READY_TEXT, LoadResString(IDS_INSTALLED_OK));
        page.SetDlgItemText(IDC_READY_HINT, LoadResString(shell ? IDS_PRESS_FINISH : IDS_START_FROM_SHORTCUT));
    } else {
        page.SetDlgItemText(IDC_READY_TEXT, LoadResString(IDS_INSTALL_INCOMPLETE));
        page.SetDlgItemText(IDC_READY_HINT,
                            g_setup.entriesNotPlaced > 0
                                ? platform::FormatText(LoadResString(IDS_ENTRIES_NOT_PLACED).c_str(),
                                                       g_setup.entriesNotPlaced)
                                : LoadResString(IDS_INSTALL_NOT_RECORDED));
    }
    page.ShowDlgItem(IDC_READY_TEXT, true);
    page.ShowDlgItem(IDC_READY_HINT, true);
    GotoDlgCtrl(m_nextButton);
}

void CSetupDlg::ReturnToReadyPage() {
    g_setup.elevationDeclined = false;
    CDialog& page = *m_page;
    m_pageIndex = kReady;
    m_progress.Show(false);
    page.ShowDlgItem(IDC_WAIT_TEXT, false);
    page.ShowDlgItem(IDC_READY_TEXT, true);
    page.ShowDlgItem(IDC_READY_HINT, true);
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    m_backButton.EnableWindow(true);
    m_nextButton.EnableWindow(true);
    m_cancelButton.EnableWindow(true);
    AppMessageBox(LoadResString(IDS_RIGHTS_DECLINED), MB_OK);
    GotoDlgCtrl(m_nextButton);
}

void CSetupDlg::FinishStep() {
    g_setup.runAfter =
        SendDlgItemMessageW(m_page->GetSafeHwnd(), IDC_RUN_AFTER, BM_GETCHECK, 0, 0) == BST_CHECKED;
    CDialog::OnOK();
}
