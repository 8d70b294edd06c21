// The welcome page: a greeting and the version being installed.
#pragma once
#include <string>

#include "base/version.h"
#include "framework/dialog.h"

class CIntoDlg : public CDialog {
public:
    explicit CIntoDlg(CWnd* parent);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Fills the version line of control 1003 from g_setup.version.
    BOOL OnInitDialog() override;

private:
    CStatic m_versionText;
};

// The version text: format (control 1003's template, whose first line holds
// "%d.%02d.%02d %s") filled with major, minor, build and a suffix that is
// empty for revision 0 and "Beta <revision>" otherwise.
std::string FormatVersionText(const std::string& format, const VersionQuad& version);
