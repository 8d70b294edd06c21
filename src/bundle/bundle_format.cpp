/*
 * Converts a bundle's trailer to and from its stored bytes field by field, so struct padding and
 * the machine's byte order don't matter.
 */
#include "bundle/bundle_format.h"

#include <cstring>

namespace bundle {

void EncodeTrailer(const Trailer& trailer, uint8_t (&bytes)[kTrailerSize]) {
    memcpy(bytes, kMagic, sizeof kMagic);
    PutLittleEndian(trailer.payloadSize, bytes + 8, 8);
    memcpy(bytes + 16, trailer.digest, kDigestSize);
}

bool DecodeTrailer(const uint8_t* bytes, Trailer* trailer) {
    // A mismatch leaves *trailer untouched. The caller must supply kTrailerSize readable bytes, as
    // no length is passed.
    if (memcmp(bytes, kMagic, sizeof kMagic) != 0) return false;
    trailer->payloadSize = GetLittleEndian(bytes + 8, 8);
    memcpy(trailer->digest, bytes + 16, kDigestSize);
    return true;
}

}  // namespace bundle
