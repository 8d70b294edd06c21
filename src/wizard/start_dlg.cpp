/*
 * Gives the ready page its dialog template.
 */
#include "wizard/start_dlg.h"

#include "resources/resource.h"

// EnterStep passes Create the same id; change both together.
CStartDlg::CStartDlg(CWnd* parent) : CDialog(IDD_START, parent) {}
