// The wizard frame through which an interactive install is done.
#pragma once
#include <string>

#include "framework/dialog.h"

// The frame's two button captions, process-wide objects built at start.
extern std::string nextButtonText;
extern std::string cancelButtonText;

class CSetupDlg : public CDialog {
public:
    CSetupDlg();
    // IDOK when the install has been done and Finish pressed; anything else
    // means nothing was installed.
    INT_PTR DoModal() override;
};
