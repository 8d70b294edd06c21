/*
 * Finds where a 32-bit PE image ends in its file and judges whether a record's name may be
 * unpacked. Both functions work only on the bytes they are given and keep no state. The bundle
 * writer calls both before it compresses anything, and gives up on a 0 or a false.
 */
#include "loader/bundle_format.h"

#include <windows.h>

#include <cstring>

#include "platform/wide_text.h"

namespace bundle {

uint32_t ImageEnd(const unsigned char* headers, size_t headersSize) {
    IMAGE_DOS_HEADER dos;
    if (headersSize < sizeof dos) return 0;
    memcpy(&dos, headers, sizeof dos);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0) return 0;
    const size_t ntOffset = static_cast<size_t>(dos.e_lfanew);
    IMAGE_NT_HEADERS32 nt;
    // The first test keeps the subtraction from wrapping when ntOffset lies past the headers.
    if (ntOffset > headersSize || headersSize - ntOffset < sizeof nt) return 0;
    memcpy(&nt, headers + ntOffset, sizeof nt);
    if (nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) return 0;
    const size_t sectionsOffset =
        ntOffset + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
    const size_t count = nt.FileHeader.NumberOfSections;
    // Dividing what is left avoids an overflowing product: 3720 bytes hold 93 section headers of
    // 40 bytes.
    if (sectionsOffset > headersSize || (headersSize - sectionsOffset) / sizeof(IMAGE_SECTION_HEADER) < count)
        return 0;
    uint64_t end = nt.OptionalHeader.SizeOfHeaders;
    for (size_t i = 0; i < count; ++i) {
        IMAGE_SECTION_HEADER section;
        memcpy(&section, headers + sectionsOffset + i * sizeof section, sizeof section);
        // A section without raw data takes no room in the file, so its pointer mustn't move the
        // end.
        if (section.SizeOfRawData == 0) continue;
        const uint64_t sectionEnd = uint64_t(section.PointerToRawData) + section.SizeOfRawData;
        if (sectionEnd > end) end = sectionEnd;
    }
    return end > 0x7fffffffu ? 0 : static_cast<uint32_t>(end);
}

bool IsSafeName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength || !platform::IsUtf8(name)) return false;
    size_t start = 0;
    // With <=, a trailing "/" is caught: "a/" starts a second part at 2, whose length is 0.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const size_t length = end - start;
        if (length == 0 || length > 255) return false;
        if (name.compare(start, length, ".") == 0 || name.compare(start, length, "..") == 0) return false;
        const char last = name[end - 1];
        if (last == '.' || last == ' ') return false;
        for (size_t i = start; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            if (c < 0x20 || c == 0x7f || strchr("\\:*?\"<>|", c) != nullptr) return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace bundle
