#include "loader/bundle_format.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/file_names.h"
#include "platform/wide_text.h"

namespace bundle {

namespace {

// The section table of a 32-bit PE image whose first headersSize bytes are
// at headers; false when they are no such image or the table doesn't fit.
bool ReadSectionTable(const unsigned char* headers, size_t headersSize, IMAGE_NT_HEADERS32* nt,
                      size_t* sectionsOffset) {
    IMAGE_DOS_HEADER dos;
    if (headersSize < sizeof dos) return false;
    memcpy(&dos, headers, sizeof dos);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0) return false;
    const size_t ntOffset = static_cast<size_t>(dos.e_lfanew);
    if (ntOffset > headersSize || headersSize - ntOffset < sizeof *nt) return false;
    memcpy(nt, headers + ntOffset, sizeof *nt);
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) return false;
    *sectionsOffset = ntOffset + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader;
    const size_t count = nt->FileHeader.NumberOfSections;
    return *sectionsOffset <= headersSize &&
           (headersSize - *sectionsOffset) / sizeof(IMAGE_SECTION_HEADER) >= count;
}

}  // namespace

uint32_t ImageEnd(const unsigned char* headers, size_t headersSize) {
    IMAGE_NT_HEADERS32 nt;
    size_t sectionsOffset = 0;
    if (!ReadSectionTable(headers, headersSize, &nt, &sectionsOffset)) return 0;
    uint64_t end = nt.OptionalHeader.SizeOfHeaders;
    for (size_t i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER section;
        memcpy(&section, headers + sectionsOffset + i * sizeof section, sizeof section);
        if (section.SizeOfRawData == 0) continue;
        const uint64_t sectionEnd = uint64_t(section.PointerToRawData) + section.SizeOfRawData;
        if (sectionEnd > end) end = sectionEnd;
    }
    return end > 0x7fffffffu ? 0 : static_cast<uint32_t>(end);
}

uint32_t SealOffset(const unsigned char* image, size_t imageSize) {
    IMAGE_NT_HEADERS32 nt;
    size_t sectionsOffset = 0;
    if (!ReadSectionTable(image, imageSize, &nt, &sectionsOffset)) return 0;
    for (size_t i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER section;
        memcpy(&section, image + sectionsOffset + i * sizeof section, sizeof section);
        if (memcmp(section.Name, kSealSection, sizeof section.Name) != 0) continue;
        const size_t at = section.PointerToRawData;
        if (section.SizeOfRawData < sizeof(PayloadSeal) || at > imageSize ||
            imageSize - at < sizeof(PayloadSeal) || at == 0 || memcmp(image + at, kSealMagic, 8) != 0)
            return 0;
        return static_cast<uint32_t>(at);
    }
    return 0;
}

bool IsSafeName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength || !platform::IsUtf8(name)) return false;
    size_t start = 0;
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
    return !HasDeviceName(name);
}

bool HasDeviceName(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (platform::IsDeviceName(name.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

bool CaseFreeNames::Add(const std::string& name) {
    const std::wstring key = platform::NameCaseKey(platform::Wide(name));
    const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    if (at != m_keys.end() && *at == key) return false;
    m_keys.insert(at, key);
    return true;
}

}  // namespace bundle
