#include "framework/message_box.h"

#include "framework/resource_language.h"
#include "framework/string_table.h"
#include "framework/win_app.h"
#include "platform/wide_text.h"

namespace {

// A text in a language read right to left is set right-aligned and read
// from the right, as that language's own message boxes are.
UINT WithReadingOrder(UINT style) {
    return ResourceLanguageIsRightToLeft() ? style | MB_RTLREADING | MB_RIGHT : style;
}

}  // namespace

int SystemMessageBox(const std::string& text, const std::string& caption, UINT style) {
    return MessageBoxW(nullptr, platform::Wide(text).c_str(), platform::Wide(caption).c_str(),
                       WithReadingOrder(style));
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
    return MessageBoxW(owner, platform::Wide(text).c_str(),
                       platform::Wide(LoadResString(kAppTitleId)).c_str(),
                       WithReadingOrder(AppMessageBoxStyle(style)));
}
