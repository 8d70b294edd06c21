/*
 * Constructing the application object registers it in a global, so it has to exist before
 * RunApplication, which otherwise returns 1. InitInstance then chooses between the message loop
 * and an immediate ExitInstance.
 */
#include "framework/win_app.h"

#include "framework/wnd.h"

namespace {
CWinApp* g_app = nullptr;
HINSTANCE g_resources = nullptr;
}  // namespace

CWinApp::CWinApp() { g_app = this; }

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

int CWinApp::Run() {
    MSG msg;
    // Tested before each wait, since GetMessageW could block for good once the window is gone and
    // no message comes.
    while (MainWindowHandle() != nullptr && IsWindow(MainWindowHandle())) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return ExitInstance();
}

HWND CWinApp::MainWindowHandle() const {
    return m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr;
}

CWinApp* CurrentApp() { return g_app; }

HINSTANCE ResourceModule() {
    return g_resources != nullptr ? g_resources : GetModuleHandleW(nullptr);
}

void SetResourceModule(HINSTANCE module) { g_resources = module; }

int RunApplication(HINSTANCE instance) {
    CWinApp* app = CurrentApp();
    if (app == nullptr) return 1;
    app->m_hInstance = instance;
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}
