// Where a bundle's payload lies in the file and whether it is whole: the
// trailer straight after the PE image (bundle_format.h), the payload after
// it, its size and SHA-256 compared with the trailer's before anything of it
// is used.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "bundle/bundle_format.h"

namespace bundle {

// The end of a PE image's last section in the file (where a program's
// appended data starts), from the headers at the file's start: the first
// size bytes of it, which must hold the section table. False when they are
// no PE headers.
bool ImageEnd(const uint8_t* headers, size_t size, uint64_t* end);

struct PayloadPlace {
    uint64_t offset = 0;  // of the payload's first byte
    Trailer trailer;
};

enum class PayloadCheck {
    kWhole,          // size and SHA-256 as the trailer says
    kNoTrailer,      // no PE headers, or no trailer after the image
    kCutShort,       // the file ends before the payload does
    kDigestDiffers,  // a byte of the payload differs
    kUnreadable,     // reading the file or hashing failed (GetLastError)
};

// Finds the trailer of the bundle open as file and checks the payload
// against it; place is filled from kCutShort on.
PayloadCheck CheckPayload(HANDLE file, PayloadPlace* place);

}  // namespace bundle
