// The ready page, which the frame turns into the progress and the finished
// page by showing, hiding and re-texting its controls (1009 to 1012).
#pragma once
#include "framework/dialog.h"

class CStartDlg : public CDialog {
public:
    explicit CStartDlg(CWnd* parent);
};
