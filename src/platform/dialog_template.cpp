#include "platform/dialog_template.h"

namespace platform {

namespace {
// Where the template's count of controls stands, in words.
constexpr size_t kControlCount = 4;
}  // namespace

DialogTemplate::DialogTemplate(const std::wstring& caption, short width, short height,
                               const wchar_t* font, WORD pointSize) {
    Double(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
    Double(0);
    Add({0, 0, 0, static_cast<WORD>(width), static_cast<WORD>(height)});  // controls; position, size
    Add({0, 0});  // no menu, the dialog class
    Text(caption);
    Add({pointSize});
    Text(font);
}

void DialogTemplate::AddStatic(DWORD style, short x, short y, short cx, short cy, WORD id,
                               const std::wstring& text) {
    ++m_words[kControlCount];
    if (m_words.size() % 2 != 0) m_words.push_back(0);  // items are DWORD aligned
    Double(WS_CHILD | WS_VISIBLE | style);
    Double(0);
    Add({static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(cx), static_cast<WORD>(cy)});
    Add({id, 0xFFFF, 0x0082});  // a static control
    Text(text);
    Add({0});  // no creation data
}

void DialogTemplate::Text(const std::wstring& text) {
    for (wchar_t c : text) m_words.push_back(static_cast<WORD>(c));
    m_words.push_back(0);
}

}  // namespace platform
