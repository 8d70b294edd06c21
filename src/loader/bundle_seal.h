// Sealing a packed payload into a copy of the loader: the trailer that goes
// between the loader and the payload, and the seal inside the loader's
// image that the loader trusts. Shared by the bundle writer and the tests
// that make bundles of their own.
#pragma once

#include <cstdint>
#include <string>

#include "loader/bundle_format.h"

namespace bundle {

// Fills *trailer for PAYLOAD (unpackedSize bytes once decoded) and writes the
// matching seal into *loader at sealAt (SealOffset of that image). False
// when the system can't compute SHA-256; *loader is then unchanged.
bool SealPayload(std::string* loader, uint32_t sealAt, const std::string& payload, uint64_t unpackedSize,
                 BundleTrailer* trailer);

}  // namespace bundle
