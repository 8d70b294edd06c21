#include "framework/message_box.h"

#include "framework/string_table.h"
#include "framework/win_app.h"

int SystemMessageBox(const std::string& text, const std::string& caption, UINT style) {
    return MessageBoxA(nullptr, text.c_str(), caption.c_str(), style);
}

UINT AppMessageBoxStyle(UINT style) {
    if ((style & MB_ICONMASK) != 0) return style;
    switch (style & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL:
        return style | MB_ICONEXCLAMATION;
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return style | MB_ICONQUESTION;
    default:
        return style;
    }
}

int AppMessageBox(const std::string& text, UINT style) {
    CWinApp* app = CurrentApp();
    HWND owner = app != nullptr ? app->MainWindowHandle() : nullptr;
    if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
    return MessageBoxA(owner, text.c_str(), LoadResString(kAppTitleId).c_str(),
                       AppMessageBoxStyle(style));
}
