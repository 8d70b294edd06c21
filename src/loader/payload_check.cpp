#include "loader/payload_check.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "loader/bundle_format.h"
#include "platform/sha256.h"

namespace loader {

bool ReadAt(HANDLE file, uint64_t offset, void* buffer, DWORD size) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) return false;
    DWORD done = 0;
    return ReadFile(file, buffer, size, &done, nullptr) && done == size;
}

bool CheckPayload(HANDLE file, const ExpectedPayload& expected, PayloadPlace* place, std::wstring* why) {
    LARGE_INTEGER fileSize;
    if (!GetFileSizeEx(file, &fileSize)) {
        *why = L"the download can't be read";
        return false;
    }
    const uint64_t total = static_cast<uint64_t>(fileSize.QuadPart);
    // The headers and the section table lie in the first pages.
    std::string headers(4096, '\0');
    const DWORD headersSize = total < headers.size() ? static_cast<DWORD>(total) : static_cast<DWORD>(headers.size());
    const uint32_t imageEnd =
        ReadAt(file, 0, &headers[0], headersSize)
            ? bundle::ImageEnd(reinterpret_cast<const unsigned char*>(headers.data()), headersSize)
            : 0;
    bundle::BundleTrailer trailer;
    if (imageEnd == 0 || total < uint64_t(imageEnd) + sizeof trailer ||
        !ReadAt(file, imageEnd, &trailer, sizeof trailer) || memcmp(trailer.magic, bundle::kMagic, 8) != 0 ||
        trailer.trailerSize != sizeof trailer || trailer.reserved != 0) {
        *why = L"the file holds no payload (it ends early, or its trailer is damaged)";
        return false;
    }
    // The trailer read from the file is only a copy: it must be the one this
    // loader was sealed with (a file renamed into the loader's place may hold
    // another bundle's trailer and payload behind the same program).
    if (trailer.payloadSize != expected.size || trailer.unpackedSize != expected.unpackedSize ||
        memcmp(trailer.payloadSha256, expected.sha256, sizeof expected.sha256) != 0) {
        *why = L"the trailer isn't the one this loader was made with";
        return false;
    }
    place->offset = uint64_t(imageEnd) + sizeof trailer;
    place->size = trailer.payloadSize;
    place->unpackedSize = trailer.unpackedSize;
    if (place->size < bundle::kPayloadHeaderSize || total - place->offset < place->size) {
        wchar_t text[160];
        _snwprintf(text, 160, L"the file is cut short: the payload needs %I64u bytes, the file holds %I64u",
                   place->size, total - place->offset);
        text[159] = L'\0';
        *why = text;
        return false;
    }
    platform::Sha256 digest;
    std::string bufferStorage(256 * 1024, '\0');
    unsigned char* buffer = reinterpret_cast<unsigned char*>(&bufferStorage[0]);
    const DWORD bufferSize = static_cast<DWORD>(bufferStorage.size());
    uint64_t left = place->size;
    uint64_t offset = place->offset;
    bool first = true;
    while (left > 0 && digest.ok()) {
        const DWORD piece = left < bufferSize ? static_cast<DWORD>(left) : bufferSize;
        if (!ReadAt(file, offset, buffer, piece)) {
            *why = L"the download can't be read to its end";
            return false;
        }
        if (first) {
            uint64_t statedSize;
            memcpy(&statedSize, buffer + bundle::kLzmaPropsSize, sizeof statedSize);
            if (statedSize != place->unpackedSize) {
                *why = L"the payload's header doesn't match the trailer";
                return false;
            }
            first = false;
        }
        digest.Add(buffer, piece);
        offset += piece;
        left -= piece;
    }
    unsigned char sum[platform::Sha256::kSize];
    if (!digest.Finish(sum)) {
        *why = L"the system can't compute SHA-256";
        return false;
    }
    if (memcmp(sum, expected.sha256, sizeof sum) != 0) {
        *why = L"the payload's SHA-256 differs from the one recorded in the download";
        return false;
    }
    return true;
}

}  // namespace loader
