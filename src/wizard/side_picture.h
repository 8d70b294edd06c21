// The frame's side picture at the screen's scale. The art is drawn for 96
// dots per inch, where it is shown as it is, pixel for pixel. At any other
// scale the frame's dialog units grow with the font, and the picture is
// redrawn, smoothed, to the height of the place the frame's template gives
// its control, so that it reaches down to the line above the buttons as it
// does at 96; its width keeps the art's proportions (within the place).
#pragma once
#include <windows.h>

#include "platform/handles.h"

class SidePicture {
public:
    SidePicture() = default;
    SidePicture(const SidePicture&) = delete;
    SidePicture& operator=(const SidePicture&) = delete;

    // Fits the bitmap of the picture control (an SS_BITMAP static) of dialog
    // to place, a rectangle in dialog units, and sizes the control so that
    // its border goes around the whole picture. Leaves the art as it is at
    // 96 dots per inch, or when the scaled copy can't be made.
    void Fit(HWND dialog, HWND picture, RECT place);

private:
    // The scaled copy the control shows; the control never deletes what it
    // is given.
    platform::GdiObject m_scaled;
};
