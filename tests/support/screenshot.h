// Pictures of the screen for people to look at: what the wizard showed in a
// test, saved as PNG files.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

// The screen's pixels inside area (screen coordinates, clipped to the
// screen), 0x00RRGGBB each, row by row from the top.
struct ScreenPixels {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
    DWORD at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
ScreenPixels CaptureScreen(RECT area);

// Saves pixels as a PNG file; false on failure.
bool SavePng(const ScreenPixels& pixels, const std::string& path);

// The folder the test run keeps its screenshots in (build/screenshots), or
// empty when the runner names none.
std::string ScreenshotFolder();

}  // namespace testing_support
