#include "loader/bundle_seal.h"

#include <cstring>

#include "platform/sha256.h"

namespace bundle {

bool SealPayload(std::string* loader, uint32_t sealAt, const std::string& payload, uint64_t unpackedSize,
                 BundleTrailer* trailer) {
    *trailer = {};
    memcpy(trailer->magic, kMagic, sizeof trailer->magic);
    trailer->trailerSize = sizeof *trailer;
    trailer->payloadSize = payload.size();
    trailer->unpackedSize = unpackedSize;
    platform::Sha256 digest;
    digest.Add(payload.data(), payload.size());
    if (!digest.Finish(trailer->payloadSha256)) return false;
    // The loader trusts only this copy, inside its own (signed) image.
    PayloadSeal seal = {};
    memcpy(seal.magic, kSealMagic, sizeof seal.magic);
    seal.payloadSize = trailer->payloadSize;
    seal.unpackedSize = trailer->unpackedSize;
    memcpy(seal.payloadSha256, trailer->payloadSha256, sizeof seal.payloadSha256);
    memcpy(&(*loader)[sealAt], &seal, sizeof seal);
    return true;
}

}  // namespace bundle
