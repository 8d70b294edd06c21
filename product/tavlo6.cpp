// Stand-in for the product's main program. It shares the instance list with
// the setup program, shows a top-level window titled "Tavelon 6", and, when
// the environment variable TAVLO6_RECORD names a file, appends one line
// there for each thing the tests look for:
//   started <pid>        once listed and its window exists, so that it can
//                        be found and notified
//   added <pid>          WM_INSTANCE_ADDED received (lParam)
//   removed <pid>        WM_INSTANCE_REMOVED received (lParam)
//   close <wParam>       WM_CLOSE received
// When TAVLO6_KEEP_OPEN is set, it records a close request and stays open,
// as the product does while it asks about unsaved work.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "base/product.h"
#include "instances/instance_manager.h"
#include "log/install_log.h"

COXInstanceManager g_instances(product::kInstanceListName);

namespace {

void Record(const char* what, unsigned long value) {
    const char* path = getenv("TAVLO6_RECORD");
    if (path == nullptr || *path == '\0') return;
    AppendLogLine(path, std::string(what) + ' ' + std::to_string(value));
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INSTANCE_ADDED:
        Record("added", static_cast<unsigned long>(lParam));
        return 0;
    case WM_INSTANCE_REMOVED:
        Record("removed", static_cast<unsigned long>(lParam));
        return 0;
    case WM_CLOSE:
        Record("close", static_cast<unsigned long>(wParam));
        if (getenv("TAVLO6_KEEP_OPEN") == nullptr) DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "Tavlo6StandIn";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowA(wc.lpszClassName, "Tavelon 6", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 400, 300, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) return 1;
    ShowWindow(hwnd, show);
    Record("started", GetCurrentProcessId());
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
