// The small window that shows how far unpacking is, in the look of
// setup.exe's -passive window: caption, a line of text and a bar, no button,
// no close box. It appears only when unpacking takes a noticeable time, and
// never in a silent run; the unpacking pumps its messages between pieces, so
// no thread of its own is needed.
#pragma once
#include <windows.h>

#include "bundle/payload_unpacker.h"

namespace loader {

class UnpackWindow {
public:
    // shown: whether the window may appear at all (not with -s).
    UnpackWindow(HINSTANCE instance, bool shown);
    ~UnpackWindow();
    UnpackWindow(const UnpackWindow&) = delete;
    UnpackWindow& operator=(const UnpackWindow&) = delete;

    void Advance(uint64_t done, uint64_t total);
    // What the unpacking calls to report to this window.
    bundle::UnpackProgress Progress();
    // Whether the window has been shown.
    bool appeared() const { return m_window != nullptr; }

    // How long unpacking runs before the window appears, in ms.
    static constexpr DWORD kDelayMs = 400;

private:
    void Create();

    HINSTANCE m_instance;
    bool m_shown;
    DWORD m_start;
    HWND m_window = nullptr;
    int m_permille = 0;
};

}  // namespace loader
