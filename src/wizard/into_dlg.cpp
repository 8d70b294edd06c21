#include "wizard/into_dlg.h"

#include <cstdio>
#include <vector>

#include "app/setup_state.h"
#include "wizard/resource.h"

CIntoDlg::CIntoDlg(CWnd* parent) : CDialog(IDD_WELCOME, parent) {}

void CIntoDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_VERSION_TEXT, m_versionText);
}

BOOL CIntoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_versionText.SetWindowText(FormatVersionText(m_versionText.GetWindowText(), g_setup.version));
    return TRUE;
}

std::string FormatVersionText(const std::string& format, const VersionQuad& version) {
    char suffix[32] = "";
    if (version.revision != 0)
        snprintf(suffix, sizeof suffix, "Beta %d", static_cast<int>(version.revision));
    // The numbers have at most five digits each: the template's length and
    // a margin for them and the suffix are always enough.
    std::vector<char> text(format.size() + 64);
    snprintf(text.data(), text.size(), format.c_str(), static_cast<int>(version.major),
             static_cast<int>(version.minor), static_cast<int>(version.build), suffix);
    return text.data();
}
