// A hook library that a test sets on the wizard's thread to measure its
// controls where they are drawn: in the wizard's process, with each
// control's own font and device context, at the screen's scale that
// process sees. On the registered message of control_measure.h it lists
// the shown controls of the window the message was sent to and of its
// shown child dialogs, with how much room each control's text needs laid
// out as the control lays it out. It is a hook on calls of window
// procedures (WH_CALLWNDPROC).
#include "control_measure.h"

#include <cstring>

namespace {

using control_measure::Control;
using control_measure::Table;

struct Walk {
    Table* table;
};

bool IsClass(HWND window, const char* name) {
    char kind[32] = "";
    GetClassNameA(window, kind, sizeof kind);
    return lstrcmpiA(kind, name) == 0;
}

// The text's size laid out by DrawText with format, in width (0: no limit
// but the text's own lines). Wide, as the controls draw it: a text of
// another script than the code page's is measured with its own letters.
SIZE Laid(HDC dc, const wchar_t* text, int width, UINT format) {
    RECT r = {0, 0, width, 0};
    DrawTextW(dc, text, -1, &r, format | DT_CALCRECT);
    SIZE s = {r.right - r.left, r.bottom - r.top};
    return s;
}

// The room the text of control needs, as the control draws it.
SIZE Needed(HWND control, const wchar_t* text, HDC dc) {
    SIZE none = {0, 0};
    if (text[0] == '\0') return none;
    const DWORD style = GetWindowLongA(control, GWL_STYLE);
    RECT client;
    GetClientRect(control, &client);
    if (IsClass(control, "Static")) {
        const DWORD kind = style & SS_TYPEMASK;
        if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT) return none;
        // A static text wraps at word boundaries in its client width; a
        // word wider than that shows as the extent's width.
        const UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        return Laid(dc, text, client.right, DT_WORDBREAK | DT_EXPANDTABS | prefix);
    }
    if (IsClass(control, "Button")) {
        const DWORD kind = style & BS_TYPEMASK;
        if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
            // The text stands inside the button's 3-D edge and focus frame.
            SIZE s = Laid(dc, text, 0, DT_SINGLELINE);
            s.cx += 2 * (GetSystemMetrics(SM_CXEDGE) + 2);
            s.cy += 2 * GetSystemMetrics(SM_CYEDGE);
            return s;
        }
        if (kind == BS_GROUPBOX) {
            // The caption stands in the frame line, one character in.
            SIZE s = Laid(dc, text, 0, DT_SINGLELINE);
            TEXTMETRICA tm;
            GetTextMetricsA(dc, &tm);
            s.cx += 2 * tm.tmAveCharWidth;
            return s;
        }
        if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
            kind == BS_AUTORADIOBUTTON || kind == BS_3STATE || kind == BS_AUTO3STATE) {
            // The box, then a gap of half a character, then the text.
            TEXTMETRICA tm;
            GetTextMetricsA(dc, &tm);
            const int box = GetSystemMetrics(SM_CXMENUCHECK) + tm.tmAveCharWidth / 2;
            SIZE s = (style & BS_MULTILINE) ? Laid(dc, text, client.right - box, DT_WORDBREAK)
                                            : Laid(dc, text, 0, DT_SINGLELINE);
            s.cx += box;
            return s;
        }
    }
    return none;
}

void Measure(HWND control, Table* table) {
    if (table->count >= control_measure::kMaxControls) return;
    Control& c = table->controls[table->count++];
    memset(&c, 0, sizeof c);
    c.window = control;
    c.id = GetDlgCtrlID(control);
    GetClassNameA(control, c.kind, sizeof c.kind);
    c.style = GetWindowLongA(control, GWL_STYLE);
    GetWindowRect(control, &c.rect);
    RECT client;
    GetClientRect(control, &client);
    c.client.cx = client.right;
    c.client.cy = client.bottom;
    wchar_t text[1024] = L"";
    GetWindowTextW(control, text, 1024);
    // The start of the text in UTF-8, cut at a whole character.
    char utf8[sizeof c.text * 2] = "";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    utf8[sizeof utf8 - 1] = '\0';
    size_t length = strlen(utf8);
    if (length >= sizeof c.text) {
        length = sizeof c.text - 1;
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) --length;
    }
    memcpy(c.text, utf8, length);
    c.text[length] = '\0';
    HDC dc = GetDC(control);
    if (dc == nullptr) return;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA tm;
    if (GetTextMetricsA(dc, &tm)) c.fontHeight = tm.tmHeight;
    c.needed = Needed(control, text, dc);
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(control, dc);
}

BOOL CALLBACK MeasureShown(HWND child, LPARAM lParam) {
    Walk* walk = reinterpret_cast<Walk*>(lParam);
    if (!IsWindowVisible(child)) return TRUE;
    // A page (a child dialog) is not a control: its controls are walked
    // by EnumChildWindows itself.
    if (IsClass(child, "#32770")) return TRUE;
    Measure(child, walk->table);
    return TRUE;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK MeasureControls(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT message = RegisterWindowMessageA(control_measure::kMessage);
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == message) {
        HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, control_measure::kMapping);
        Table* table = mapping != nullptr ? static_cast<Table*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0))
                                          : nullptr;
        if (table != nullptr) {
            table->count = 0;
            HDC screen = GetDC(nullptr);
            table->dpi = GetDeviceCaps(screen, LOGPIXELSY);
            ReleaseDC(nullptr, screen);
            Walk walk = {table};
            EnumChildWindows(sent->hwnd, MeasureShown, reinterpret_cast<LPARAM>(&walk));
            UnmapViewOfFile(table);
        }
        if (mapping != nullptr) CloseHandle(mapping);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
