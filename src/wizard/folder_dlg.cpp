#include "wizard/folder_dlg.h"

#include <shlobj.h>

#include "base/product.h"
#include "base/setup_state.h"
#include "framework/message_box.h"
#include "framework/string_table.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/reparse_points.h"
#include "platform/wide_text.h"
#include "resources/resource.h"
#include "platform/wide_text.h"

namespace {

// Only file-system folders, an edit box for a typed name that the browser
// validates, the resizable browser with its new-folder button.
constexpr UINT kBrowseFlags =
    BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE | BIF_NEWDIALOGSTYLE;

}  // namespace

CFolderDlg::CFolderDlg(CWnd* parent) : CDialog(IDD_FOLDER, parent) {}

const MessageMap* CFolderDlg::GetMessageMap() const {
    static const CommandEntry entries[] = {OnClicked(IDC_BROWSE, &CFolderDlg::OnBrowse),
                                           OnClicked(IDC_CURRENT_USER, &CFolderDlg::OnModeChanged),
                                           OnClicked(IDC_ALL_USERS, &CFolderDlg::OnModeChanged)};
    static const MessageMap map = {entries, 3};
    return &map;
}

void CFolderDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_FOLDER_TEXT, m_folderText);
    DDX_Radio(pDX, IDC_CURRENT_USER, m_installMode);
}

BOOL CFolderDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CWnd note;
    note.Attach(GetDlgItem(IDC_FOLDER_NOTE));
    m_noteText = note.GetWindowText();
    UpdateFolderNote();
    m_folderText.SetWindowText(g_setup.installDir);
    m_installMode = g_setup.allUsers ? 1 : 0;
    UpdateData(false);
    return TRUE;
}

bool CFolderDlg::DestroyWindow() {
    UpdateData(true);
    g_setup.allUsers = m_installMode != 0;
    return CDialog::DestroyWindow();
}

void CFolderDlg::OnModeChanged() {
    const bool allUsers = IsDlgButtonChecked(m_hWnd, IDC_ALL_USERS) == BST_CHECKED;
    if (g_setup.bothInstallations) {
        TakeInstallationOfMode(allUsers);
        m_folderText.SetWindowText(g_setup.installDir);
        UpdateFolderNote();
        return;
    }
    if (!g_setup.freshInstall || !g_setup.defaultFolder) return;
    const std::string& folder = allUsers ? g_setup.machineDefaultDir : g_setup.personsDefaultDir;
    if (folder.empty() || folder == g_setup.installDir) return;
    g_setup.installDir = folder;
    m_folderText.SetWindowText(g_setup.installDir);
    UpdateFolderNote();
}

void CFolderDlg::UpdateFolderNote() {
    if (g_setup.bothInstallations) {
        SetDlgItemText(IDC_FOLDER_NOTE,
                       LoadResString(g_setup.machineScope ? IDS_UPGRADES_ALL_USERS : IDS_UPGRADES_CURRENT_USER));
        return;
    }
    const bool previousCopy =
        !g_setup.freshInstall && platform::PathExists(g_setup.installDir + product::kMainExeSuffix);
    SetDlgItemText(IDC_FOLDER_NOTE, previousCopy ? LoadResString(IDS_PREVIOUS_COPY) : m_noteText);
}

void CFolderDlg::OnBrowse() {
    const std::wstring title = platform::Wide(LoadResString(IDS_BROWSE_TITLE));
    wchar_t displayName[MAX_PATH] = L"";
    BROWSEINFOW info = {};
    info.hwndOwner = m_hWnd;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = kBrowseFlags;
    info.lpfn = BrowseCallbackProc;
    info.lParam = 0;

    // The browser can only open on a folder that exists; one made here just
    // for that goes again afterwards (so does one that was there, empty).
    // A link or junction is never removed: RemoveDirectory would take it
    // away whatever it points to, as for an install folder relocated so.
    // The person's programs folder itself may not be there yet (Windows
    // makes it only for the first program installed into it): made too,
    // and removed with it when empty.
    const std::string parent = platform::ParentFolder(g_setup.installDir);
    const bool parentMade = !parent.empty() && CreateDirectoryW(platform::Wide(parent).c_str(), nullptr);
    CreateDirectoryW(platform::Wide(g_setup.installDir).c_str(), nullptr);
    // The browser needs COM on this thread. Joined only now, not before the
    // first page: under Wine the apartment loads COM's libraries, which
    // would hold that page back. It stays initialised for the process, as
    // the shortcuts' does; a second browse joins it again (S_FALSE).
    CoInitialize(nullptr);
    LPITEMIDLIST picked = SHBrowseForFolderW(&info);
    if (!platform::IsReparsePoint(g_setup.installDir))
        RemoveDirectoryW(platform::Wide(g_setup.installDir).c_str());
    if (parentMade) RemoveDirectoryW(platform::Wide(parent).c_str());
    if (picked == nullptr) return;

    wchar_t path[MAX_PATH] = L"";
    if (SHGetPathFromIDListW(picked, path)) {
        const std::string folder = platform::Narrow(path);
        // A folder just made in the browser: the install makes it again. A
        // junction the person picked stays.
        if (!platform::IsReparsePoint(folder)) RemoveDirectoryW(platform::Wide(folder).c_str());
        if (HoldsOldVersion(folder)) {
            AppMessageBox(LoadResString(IDS_OLD_VERSION_FOLDER), MB_OK);
        } else {
            g_setup.installDir = DestinationFor(folder);
            g_setup.defaultFolder = false;  // the person's own choice stays, whatever the mode
            m_folderText.SetWindowText(g_setup.installDir);
            UpdateFolderNote();
        }
    }
    platform::ComPtr<IMalloc> allocator;
    if (SUCCEEDED(SHGetMalloc(reinterpret_cast<IMalloc**>(allocator.receive()))))
        allocator->Free(picked);
}

int CALLBACK CFolderDlg::BrowseCallbackProc(HWND hwnd, UINT msg, LPARAM, LPARAM) {
    switch (msg) {
    case BFFM_INITIALIZED:
        ::SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE,
                       reinterpret_cast<LPARAM>(platform::Wide(g_setup.installDir).c_str()));
        return 0;
    case BFFM_VALIDATEFAILEDW:
        AppMessageBox(LoadResString(IDS_INVALID_FOLDER), MB_OK);
        return 1;  // the browser stays open
    default:
        return 0;
    }
}

void TakeInstallationOfMode(bool allUsers) {
    g_setup.machineScope = allUsers;
    g_setup.allUsers = allUsers;
    g_setup.installDir = allUsers ? g_setup.machineInstalledDir : g_setup.personsInstalledDir;
    g_setup.groupName = allUsers ? g_setup.machineGroupName : g_setup.personsGroupName;
}

int CountFolderEntries(const std::string& folder) {
    WIN32_FIND_DATAW found;
    platform::FindHandle listing(
        FindFirstFileW(platform::Wide(platform::JoinPath(folder, "*")).c_str(), &found));
    if (!listing) return 0;
    int count = 0;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") ++count;
    } while (FindNextFileW(listing.get(), &found));
    return count;
}

std::string DestinationFor(const std::string& picked) {
    if (platform::PathExists(platform::JoinPath(picked, product::kMainExe))) return picked;
    if (CountFolderEntries(picked) > 0) return platform::JoinPath(picked, product::kFolderSuffix + 1);
    return picked;
}

bool HoldsOldVersion(const std::string& folder) {
    for (const char* suffix : product::kOldMainExeSuffixes)
        if (platform::PathExists(platform::JoinPath(folder, suffix + 1))) return true;
    return false;
}
