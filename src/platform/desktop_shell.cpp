/*
 * Walks from the list of shell windows to the desktop's shell object, one COM interface at a time.
 * Each step needs the pointer won by the step before, and the first failure ends the walk with its
 * code. The ComPtr locals hold the objects in between, so only the last pointer goes to the
 * caller.
 */
#include "platform/desktop_shell.h"

#include <exdisp.h>
#include <servprov.h>
#include <shlguid.h>
#include <shlobj.h>

#include "platform/handles.h"

namespace platform {

HRESULT DesktopShellObject(IShellDispatch2** shell) {
    *shell = nullptr;
    ComPtr<IShellWindows> windows;
    HRESULT hr = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                  windows.receive());
    if (FAILED(hr)) return hr;
    // Both variants stay empty: SWC_DESKTOP alone picks the window, and SWFO_NEEDDISPATCH asks for
    // its dispatch object, not just the window handle.
    VARIANT location;
    VariantInit(&location);
    VARIANT root;
    VariantInit(&root);
    long window = 0;
    ComPtr<IDispatch> desktop;
    hr = windows->FindWindowSW(&location, &root, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                               reinterpret_cast<IDispatch**>(desktop.receive()));
    // S_FALSE: no desktop window is registered.
    if (hr != S_OK || !desktop) return FAILED(hr) ? hr : E_FAIL;
    ComPtr<IServiceProvider> services;
    hr = desktop->QueryInterface(IID_IServiceProvider, services.receive());
    if (FAILED(hr)) return hr;
    ComPtr<IShellBrowser> browser;
    hr = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.receive());
    if (FAILED(hr)) return hr;
    ComPtr<IShellView> view;
    hr = browser->QueryActiveShellView(reinterpret_cast<IShellView**>(view.receive()));
    // A success code with a null pointer becomes E_FAIL, or the caller would take it for a shell
    // object.
    if (FAILED(hr) || !view) return FAILED(hr) ? hr : E_FAIL;
    ComPtr<IDispatch> background;
    hr = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.receive());
    if (FAILED(hr)) return hr;
    ComPtr<IShellFolderViewDual> folderView;
    hr = background->QueryInterface(IID_IShellFolderViewDual, folderView.receive());
    if (FAILED(hr)) return hr;
    ComPtr<IDispatch> application;
    hr = folderView->get_Application(reinterpret_cast<IDispatch**>(application.receive()));
    if (FAILED(hr) || !application) return FAILED(hr) ? hr : E_FAIL;
    return application->QueryInterface(IID_IShellDispatch2, reinterpret_cast<void**>(shell));
}

}  // namespace platform
