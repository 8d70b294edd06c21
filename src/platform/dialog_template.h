// A dialog template built in memory, for the small windows that have no
// template of their own in the resources: a centred popup with a caption,
// holding static controls.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

class DialogTemplate {
public:
    // A visible, modal-framed popup of width x height dialog units.
    DialogTemplate(const std::wstring& caption, short width, short height, const wchar_t* font,
                   WORD pointSize);
    // A static control (SS_ style bits) at x, y of cx x cy dialog units.
    void AddStatic(DWORD style, short x, short y, short cx, short cy, WORD id, const std::wstring& text);
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void Add(std::initializer_list<WORD> words) { m_words.insert(m_words.end(), words); }
    void Double(DWORD value) { Add({LOWORD(value), HIWORD(value)}); }
    void Text(const std::wstring& text);

    std::vector<WORD> m_words;
};

}  // namespace platform
