#include "wizard/start_dlg.h"

#include "wizard/resource.h"

CStartDlg::CStartDlg(CWnd* parent) : CDialog(IDD_START, parent) {}
