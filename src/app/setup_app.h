// The application object; its start-up routine picks the program's role.
#pragma once
#include <string>

#include "framework/win_app.h"

class CSetupApp : public CWinApp {
public:
    BOOL InitInstance() override;
};

// The question asked before the installer closes the other running instances:
// string 1 for one, else string 4 with the number in place of its %d.
std::string InstanceQuestion(int others);
