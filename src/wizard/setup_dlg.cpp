#include "wizard/setup_dlg.h"

#include "wizard/resource.h"

CSetupDlg::CSetupDlg() : CDialog(IDD_SETUP_FRAME) {}

// The pages are not built yet: nothing is installed interactively.
INT_PTR CSetupDlg::DoModal() { return IDCANCEL; }
