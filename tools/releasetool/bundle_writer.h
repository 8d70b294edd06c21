// Writing a bundle (src/bundle/bundle_format.h): the loader, the trailer and
// the release folder as one solid LZMA payload, made with the LZMA SDK's
// encoder. The same loader and release always give the same bytes: records
// in a fixed order, no times, no attributes, one encoder setting.
#pragma once
#include <cstdint>
#include <string>

namespace reltool {

struct BundleRequest {
    std::string release;  // the release folder (checked by the caller)
    std::string loader;   // the loader program of this build
    std::string output;   // the bundle to write; replaced when complete
};

struct BundleSummary {
    unsigned files = 0;
    unsigned folders = 0;
    uint64_t unpackedBytes = 0;  // the record stream's size
    uint64_t loaderBytes = 0;    // the loader's image, before the trailer
    uint64_t payloadBytes = 0;
    uint64_t bundleBytes = 0;
    uint8_t digest[32] = {};     // the payload's SHA-256, as in the trailer
};

// False, with the reason, when the release can't be read, the loader is no
// program or is signed already (a bundle is signed as a whole, after it is
// written), or the bundle can't be written.
bool WriteBundle(const BundleRequest& request, BundleSummary* summary, std::string* problem);

// Unpacks the bundle at path into folder (which must exist) after checking
// its payload; false with the reason otherwise.
bool ExtractBundle(const std::string& path, const std::string& folder, std::string* problem);

}  // namespace reltool
