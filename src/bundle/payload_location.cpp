/*
 * Finds the payload appended to a PE file and compares it with its trailer. CheckPayload reads the
 * start of the file, ImageEnd works out from the section table where the image stops, and the
 * trailer decoded there gives the expected size and digest. Each step relies on offsets that the
 * step before has bounded.
 */
#include "bundle/payload_location.h"

#include <cstring>

#include "bundle/sha256.h"

namespace bundle {

namespace {

// Reads exactly size bytes at offset; false at the end of the file too.
bool ReadAt(HANDLE file, uint64_t offset, void* buffer, DWORD size) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
           ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

}  // namespace

bool ImageEnd(const uint8_t* headers, size_t size, uint64_t* end) {
    if (size < sizeof(IMAGE_DOS_HEADER)) return false;
    IMAGE_DOS_HEADER dos;
    memcpy(&dos, headers, sizeof dos);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0) return false;
    const size_t nt = static_cast<size_t>(dos.e_lfanew);
    const size_t fileHeaderAt = nt + 4;
    // The size test stands first so that memcmp and the copy below stay inside the buffer.
    if (fileHeaderAt + sizeof(IMAGE_FILE_HEADER) > size || memcmp(headers + nt, "PE\0\0", 4) != 0)
        return false;
    IMAGE_FILE_HEADER file;
    memcpy(&file, headers + fileHeaderAt, sizeof file);
    // The section table follows the optional header, whose length varies. With e_lfanew 128 and an
    // optional header of 240 bytes it starts at 128 + 4 + 20 + 240 = 392, and five sections of 40
    // bytes need 592 bytes.
    const size_t sections = fileHeaderAt + sizeof file + file.SizeOfOptionalHeader;
    if (file.NumberOfSections == 0 ||
        sections + static_cast<size_t>(file.NumberOfSections) * sizeof(IMAGE_SECTION_HEADER) > size)
        return false;
    uint64_t last = 0;
    for (WORD i = 0; i < file.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER section;
        memcpy(&section, headers + sections + i * sizeof section, sizeof section);
        if (section.SizeOfRawData == 0) continue;  // uninitialised data: nothing in the file
        // Widened before adding, as two 32-bit fields can sum past 4 GB.
        const uint64_t sectionEnd = static_cast<uint64_t>(section.PointerToRawData) + section.SizeOfRawData;
        if (sectionEnd > last) last = sectionEnd;
    }
    if (last == 0) return false;
    *end = last;
    return true;
}

PayloadCheck CheckPayload(HANDLE file, PayloadPlace* place) {
    uint8_t headers[4096];
    LARGE_INTEGER fileSize;
    if (!GetFileSizeEx(file, &fileSize)) return PayloadCheck::kUnreadable;
    const uint64_t total = static_cast<uint64_t>(fileSize.QuadPart);
    // ReadAt wants an exact count, so a file under 4096 bytes is asked for its own length only.
    const DWORD headerBytes = total < sizeof headers ? static_cast<DWORD>(total) : sizeof headers;
    uint64_t imageEnd = 0;
    if (!ReadAt(file, 0, headers, headerBytes) || !ImageEnd(headers, headerBytes, &imageEnd))
        return PayloadCheck::kNoTrailer;
    uint8_t trailer[kTrailerSize];
    if (imageEnd + kTrailerSize > total || !ReadAt(file, imageEnd, trailer, kTrailerSize) ||
        !DecodeTrailer(trailer, &place->trailer))
        return PayloadCheck::kNoTrailer;
    place->offset = imageEnd + kTrailerSize;
    // The test above keeps offset within total, so this subtraction can't wrap, while adding
    // payloadSize to offset could. With total 1000 and offset 400, a size of 600 passes and 601 is
    // cut short.
    if (place->trailer.payloadSize > total - place->offset) return PayloadCheck::kCutShort;
    uint8_t digest[kDigestSize];
    if (!Sha256OfFileRange(file, place->offset, place->trailer.payloadSize, digest))
        return PayloadCheck::kUnreadable;
    return memcmp(digest, place->trailer.digest, kDigestSize) == 0 ? PayloadCheck::kWhole
                                                                   : PayloadCheck::kDigestDiffers;
}

}  // namespace bundle
