// The seal in the loader's own image (bundle_format.h): the size and
// SHA-256 of the payload the bundle writer made it for. Read from memory,
// as Windows mapped the image when it checked its signature, never from the
// file, which may have been renamed away and another put in its place.
#pragma once
#include "loader/payload_check.h"

namespace loader {

// False when the loader was never sealed (built, not yet bundled).
bool ReadOwnSeal(ExpectedPayload* expected);

}  // namespace loader
