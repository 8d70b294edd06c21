#include "loader/payload_check.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "loader/bundle_format.h"

namespace loader {

bool ReadAt(HANDLE file, uint64_t offset, void* buffer, DWORD size) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) return false;
    DWORD done = 0;
    // ReadFile also succeeds when it meets the end of the file, with fewer bytes, so the count has
    // to be compared too.
    return ReadFile(file, buffer, size, &done, nullptr) && done == size;
}

bool FindPayload(HANDLE file, const ExpectedPayload& expected, PayloadPlace* place, std::wstring* why) {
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
    memcpy(place->sha256, expected.sha256, sizeof place->sha256);
    if (place->size < bundle::kPayloadHeaderSize || total - place->offset < place->size) {
        wchar_t text[160];
        _snwprintf(text, 160, L"the file is cut short: the payload needs %I64u bytes, the file holds %I64u",
                   place->size, total - place->offset);
        text[159] = L'\0';
        *why = text;
        return false;
    }
    return true;
}

}  // namespace loader
