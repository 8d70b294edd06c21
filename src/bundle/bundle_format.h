// The layout of a bundle: one Windows program made of the loader, the
// trailer and the compressed release. Written by the release tool
// (tools/releasetool/bundle_writer.cpp), read by the loader
// (bundle/payload_location.h, bundle/payload_unpacker.h).
//
//   the loader's image   the PE file as linked, up to the end of its last
//                        section's raw data
//   the trailer          kTrailerSize bytes straight after the image:
//                          0  kMagic (8 bytes)
//                          8  payload size in bytes (64-bit, little-endian)
//                         16  SHA-256 of the payload (32 bytes)
//   the payload          LZMA-compressed, solid: the 5 bytes of LZMA
//                        properties, the unpacked size (64-bit), then the
//                        LZMA stream of the records below
//   anything else        ignored: an Authenticode signature, which signing
//                        appends (with its padding) after the payload, is
//                        found by the system through the PE header
//
// The loader finds the trailer from its own PE header, never from the end
// of the file, so a signature added after the payload doesn't move it; and
// a payload cut short or changed in any byte fails its size or its SHA-256.
//
// Records of the unpacked stream, one after another, in the writer's order
// (folders before what they hold):
//   kind (1 byte)        kFolder, kFile or kEnd
//   name length (16-bit) and name: UTF-8, relative to the release folder,
//                        parts separated by "\"
//   for a file: its size (64-bit) and its bytes
// The stream ends with a kEnd record (no name) and nothing after it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace bundle {

constexpr char kMagic[8] = {'T', 'a', 'v', 'B', 'n', 'd', 'l', '1'};
constexpr size_t kTrailerSize = 48;
constexpr size_t kDigestSize = 32;
constexpr size_t kLzmaPropsSize = 5;
// The props and the unpacked size before the LZMA stream.
constexpr size_t kPayloadHeaderSize = kLzmaPropsSize + 8;

enum RecordKind : uint8_t { kEnd = 0, kFolder = 1, kFile = 2 };

// Longest name a record may carry, in bytes.
constexpr size_t kMaxNameBytes = 1024;

// The largest dictionary a writer uses and a reader accepts: the reader
// holds a dictionary the size of the smaller of this and the unpacked
// stream in memory.
constexpr uint32_t kMaxDictionary = 64u << 20;

struct Trailer {
    uint64_t payloadSize = 0;
    uint8_t digest[kDigestSize] = {};
};

// The trailer's bytes, and back; false when the bytes don't start with
// kMagic.
void EncodeTrailer(const Trailer& trailer, uint8_t (&bytes)[kTrailerSize]);
bool DecodeTrailer(const uint8_t* bytes, Trailer* trailer);

inline void PutLittleEndian(uint64_t value, uint8_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline uint64_t GetLittleEndian(const uint8_t* in, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | in[i];
    return value;
}

}  // namespace bundle
