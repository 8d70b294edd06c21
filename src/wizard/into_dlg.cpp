/*
 * Shows the version on the welcome page, with the control's own text serving as the format.
 */
#include "wizard/into_dlg.h"

#include "base/setup_state.h"
#include "platform/format_text.h"
#include "resources/resource.h"

CIntoDlg::CIntoDlg(CWnd* parent) : CDialog(IDD_WELCOME, parent) {}

void CIntoDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_VERSION_TEXT, m_versionText);
}

BOOL CIntoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The template text is read before it is overwritten, so this works once per window:
    // afterwards the placeholders are gone.
    m_versionText.SetWindowText(FormatVersionText(m_versionText.GetWindowText(), g_setup.version));
    return TRUE;
}

std::string FormatVersionText(const std::string& format, const VersionQuad& version) {
    const std::string suffix =
        version.revision != 0
            ? platform::FormatText("Beta %d", static_cast<int>(version.revision))
            : std::string();
    // With "%d.%02d.%02d %s", version 6.1.3 revision 2 gives "6.01.03 Beta 2"; the argument order
    // must match the template.
    return platform::FormatText(format.c_str(), static_cast<int>(version.major),
                                static_cast<int>(version.minor),
                                static_cast<int>(version.build), suffix.c_str());
}
