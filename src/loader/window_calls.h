// The window and drawing functions of Windows, for the loader's message box
// and progress window, loaded from the system folder when first needed.
//
// The loader imports neither user32 nor gdi32: a silent run never loads
// them, and they are loaded only after the library search is restricted,
// so that what they load in turn (Wine's user32 loads version.dll, say) is
// never taken from beside the download either.
#pragma once
#include <windows.h>

namespace loader {

#define LOADER_USER32_CALLS(X)                                                                              \
    X(AdjustWindowRectEx) X(BeginPaint) X(CreateWindowExW) X(DefWindowProcW) X(DestroyWindow)               \
    X(DispatchMessageW) X(DrawTextW) X(EndPaint) X(FillRect) X(FrameRect) X(GetClientRect) X(GetDC)         \
    X(GetSysColorBrush) X(GetSystemMetrics) X(GetWindowLongW) X(InvalidateRect)              \
    X(LoadCursorW) X(LoadIconW) X(MessageBoxW) X(PeekMessageW) X(RegisterClassW) X(ReleaseDC)               \
    X(SendMessageW) X(SetProcessDefaultLayout) X(SetWindowLongW) X(ShowWindow) X(SystemParametersInfoW)      \
    X(TranslateMessage) X(UpdateWindow)
#define LOADER_GDI32_CALLS(X) \
    X(CreateFontIndirectW) X(DeleteObject) X(GetDeviceCaps) X(SelectObject)

struct WindowCalls {
#define LOADER_DECLARE_CALL(name) decltype(&::name) name;
    LOADER_USER32_CALLS(LOADER_DECLARE_CALL)
    LOADER_GDI32_CALLS(LOADER_DECLARE_CALL)
#undef LOADER_DECLARE_CALL
};

// The functions, loaded at the first call; null when a library or a
// function can't be had (the loader then shows nothing and goes on).
const WindowCalls* LoadWindowCalls();

}  // namespace loader
