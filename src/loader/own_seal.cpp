#include "loader/own_seal.h"

#include <cstring>

#include "loader/bundle_format.h"

namespace loader {

namespace {

// In a section of its own, which the writer finds by name. Volatile: the
// compiler would otherwise fold the values it was built with into the code.
__attribute__((section(".tavseal"), used)) volatile bundle::PayloadSeal g_seal = {
    {'T', 'A', 'V', 'S', 'E', 'A', 'L', '1'}, 0, 0, {}};

}  // namespace

bool ReadOwnSeal(ExpectedPayload* expected) {
    bundle::PayloadSeal seal;
    const volatile unsigned char* from = reinterpret_cast<const volatile unsigned char*>(&g_seal);
    unsigned char* to = reinterpret_cast<unsigned char*>(&seal);
    for (size_t i = 0; i < sizeof seal; ++i) to[i] = from[i];
    if (memcmp(seal.magic, bundle::kSealMagic, sizeof seal.magic) != 0 || seal.payloadSize == 0) return false;
    expected->size = seal.payloadSize;
    expected->unpackedSize = seal.unpackedSize;
    memcpy(expected->sha256, seal.payloadSha256, sizeof expected->sha256);
    return true;
}

}  // namespace loader
