// The application object; its start-up routine picks the program's role.
#pragma once
#include "framework/win_app.h"

class CSetupApp : public CWinApp {
public:
    BOOL InitInstance() override;
};
