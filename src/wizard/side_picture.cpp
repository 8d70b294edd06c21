#include "wizard/side_picture.h"

#include <utility>

namespace {

// The dots per inch the art is drawn for.
constexpr int kArtDpi = 96;

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : kArtDpi;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi;
}

// A copy of art stretched to width x height, smoothed; null on failure.
HBITMAP Stretched(HBITMAP art, const BITMAP& size, int width, int height) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return nullptr;
    HBITMAP scaled = CreateCompatibleBitmap(screen, width, height);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    bool drawn = false;
    if (scaled != nullptr && from != nullptr && to != nullptr) {
        HGDIOBJ oldFrom = SelectObject(from, art);
        HGDIOBJ oldTo = SelectObject(to, scaled);
        // HALFTONE averages the source pixels that fall on each target
        // pixel; it needs the brush origin set after the mode.
        SetStretchBltMode(to, HALFTONE);
        SetBrushOrgEx(to, 0, 0, nullptr);
        drawn = StretchBlt(to, 0, 0, width, height, from, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY) != 0;
        SelectObject(to, oldTo);
        SelectObject(from, oldFrom);
    }
    if (to != nullptr) DeleteDC(to);
    if (from != nullptr) DeleteDC(from);
    ReleaseDC(nullptr, screen);
    if (!drawn && scaled != nullptr) {
        DeleteObject(scaled);
        scaled = nullptr;
    }
    return scaled;
}

}  // namespace

void SidePicture::Fit(HWND dialog, HWND picture, RECT place) {
    if (dialog == nullptr || picture == nullptr) return;
    HBITMAP art = reinterpret_cast<HBITMAP>(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP size = {};
    if (art == nullptr || GetObjectW(art, sizeof size, &size) == 0) return;
    // The control's sunken border. Wine's static sizes its window, not its
    // client area, to the bitmap, which cuts the border's width off the
    // picture; the control is sized here so that its client area holds the
    // whole picture, as Windows sizes it.
    RECT window, client;
    GetWindowRect(picture, &window);
    GetClientRect(picture, &client);
    const int borderX = (window.right - window.left) - client.right;
    const int borderY = (window.bottom - window.top) - client.bottom;

    int width = size.bmWidth;
    int height = size.bmHeight;
    if (ScreenDpi() != kArtDpi && MapDialogRect(dialog, &place)) {
        const int placeWidth = place.right - place.left - borderX;
        const int placeHeight = place.bottom - place.top - borderY;
        if (placeWidth > 0 && placeHeight > 0) {
            height = placeHeight;
            width = MulDiv(size.bmWidth, placeHeight, size.bmHeight);
            if (width > placeWidth) width = placeWidth;
            platform::GdiObject scaled(Stretched(art, size, width, height));
            if (scaled) {
                // The control hands back the art it loaded from its
                // template, which nothing else would delete.
                HGDIOBJ previous = reinterpret_cast<HGDIOBJ>(SendMessageW(
                    picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(scaled.get())));
                if (previous != nullptr && previous != scaled.get()) DeleteObject(previous);
                m_scaled = std::move(scaled);
            } else {
                width = size.bmWidth;
                height = size.bmHeight;
            }
        }
    }
    SetWindowPos(picture, nullptr, 0, 0, width + borderX, height + borderY,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
