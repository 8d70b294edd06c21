// The installer's run once start-up has chosen the installer role.
#pragma once

// 0 when setup ran to its end, 1 when the user abandoned it. Does not return
// when the setup files are damaged: the process ends with exit code 1.
int RunInstall();
