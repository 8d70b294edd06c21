// Finding the payload of a bundle and checking it against what the loader
// expects (bundle_format.h) before anything of it is used.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace loader {

struct PayloadPlace {
    uint64_t offset = 0;        // of the payload in the file
    uint64_t size = 0;
    uint64_t unpackedSize = 0;  // of the record stream
};

// The payload the loader accepts: from its own image (own_seal.h), never
// from the file.
struct ExpectedPayload {
    uint64_t size = 0;
    uint64_t unpackedSize = 0;
    unsigned char sha256[32] = {};
};

// Reads the trailer of the bundle open as file and the whole payload, and
// compares the trailer and the payload's size and SHA-256 with expected.
// True with place filled in when they match; false with why (a sentence for
// the log) when the file has no trailer or another one, ends before the
// payload does or the payload's digest differs.
bool CheckPayload(HANDLE file, const ExpectedPayload& expected, PayloadPlace* place, std::wstring* why);

// Reads exactly size bytes at offset; false on a short read.
bool ReadAt(HANDLE file, uint64_t offset, void* buffer, DWORD size);

}  // namespace loader
