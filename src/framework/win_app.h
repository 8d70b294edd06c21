// The application object and the program's start routine: what a
// dialog-based program needs of an application framework and no more.
#pragma once
#include <windows.h>

class CWnd;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The start-up routine. FALSE: the program ends at once; TRUE: the
    // message loop runs until the main window is gone.
    virtual BOOL InitInstance() { return FALSE; }
    // Runs the message loop while a main window exists; returns the exit code.
    virtual int Run();
    // The program's exit code after the framework's normal exit.
    virtual int ExitInstance() { return m_exitCode; }

    HINSTANCE m_hInstance = nullptr;
    // The window that owns the framework's message boxes (the wizard while
    // it runs); null otherwise. A dialog that is destroyed clears it.
    CWnd* m_pMainWnd = nullptr;

    // The main window's handle, or null while it has none.
    HWND MainWindowHandle() const;
    // What ExitInstance returns; the start-up routine sets it.
    int m_exitCode = 0;
};

// The one application object, or null before it is built.
CWinApp* CurrentApp();

// The module the string table and dialog templates are loaded from.
HINSTANCE ResourceModule();
void SetResourceModule(HINSTANCE module);

// The framework's entry: runs InitInstance and then Run or ExitInstance.
// Returns the process exit code.
int RunApplication(HINSTANCE instance);
