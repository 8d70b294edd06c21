// Finding the payload of a bundle and checking it against its trailer
// (bundle_format.h) before anything of it is used.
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

// Reads the trailer of the bundle open as file and the whole payload, and
// compares the payload's size and SHA-256 with the trailer. True with place
// filled in when they match; false with why (a sentence for the log) when
// the file has no trailer, ends before the payload does or the payload's
// digest differs.
bool CheckPayload(HANDLE file, PayloadPlace* place, std::wstring* why);

// Reads exactly size bytes at offset; false on a short read.
bool ReadAt(HANDLE file, uint64_t offset, void* buffer, DWORD size);

}  // namespace loader
