// Finding the payload of a bundle and checking its trailer against what the
// loader expects (bundle_format.h). The payload itself is checked as it is
// unpacked (payload_unpack.h): the bytes decoded are the bytes hashed, each
// read once.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace loader {

struct PayloadPlace {
    uint64_t offset = 0;        // of the payload in the file
    uint64_t size = 0;
    uint64_t unpackedSize = 0;  // of the record stream
    unsigned char sha256[32] = {};  // what the payload's SHA-256 must be
};

// The payload the loader accepts: from its own image (own_seal.h), never
// from the file.
struct ExpectedPayload {
    uint64_t size = 0;
    uint64_t unpackedSize = 0;
    unsigned char sha256[32] = {};
};

// Reads the trailer of the bundle open as file and compares it with
// expected; reads nothing of the payload. True with place filled in (where
// the payload lies, expected's size and SHA-256) when they match; false
// with why (a sentence for the log) when the file has no trailer or another
// one, or ends before the payload does.
bool FindPayload(HANDLE file, const ExpectedPayload& expected, PayloadPlace* place, std::wstring* why);

// Reads exactly size bytes at offset; false on a short read.
bool ReadAt(HANDLE file, uint64_t offset, void* buffer, DWORD size);

}  // namespace loader
