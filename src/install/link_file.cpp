#include "install/link_file.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/handles.h"

namespace {

// The program's shortcuts are a few hundred bytes; one far larger isn't one.
constexpr DWORD kMaxFileBytes = 64 * 1024;

constexpr DWORD kHeaderSize = 0x4C;
constexpr unsigned char kLinkClass[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// The computer, the root of a local path's item list.
constexpr unsigned char kComputerClass[16] = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                              0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};

// Link flags.
constexpr DWORD kHasItemList = 0x1;
constexpr DWORD kHasLinkInfo = 0x2;
constexpr DWORD kHasName = 0x4;
constexpr DWORD kHasRelativePath = 0x8;
constexpr DWORD kHasWorkingDir = 0x10;
constexpr DWORD kHasArguments = 0x20;
constexpr DWORD kHasIconLocation = 0x40;
constexpr DWORD kIsUnicode = 0x80;
// Asks the shell to keep the target's properties in the file; Windows sets
// it on the links it saves, and it changes none of the link's settings.
constexpr DWORD kEnableTargetMetadata = 0x80000;
constexpr DWORD kFollowedFlags = kHasItemList | kHasLinkInfo | kHasName | kHasRelativePath |
                                 kHasWorkingDir | kHasArguments | kHasIconLocation | kIsUnicode |
                                 kEnableTargetMetadata;

// Data blocks after the strings that change none of the settings compared:
// the target's tracking record, its place among the special and known
// folders, its properties.
constexpr DWORD kTrackerBlock = 0xA0000003;
constexpr DWORD kSpecialFolderBlock = 0xA0000005;
constexpr DWORD kPropertyStoreBlock = 0xA0000009;
constexpr DWORD kKnownFolderBlock = 0xA000000B;

// The link file's bytes, read with bounds checks: every read past the end
// fails and leaves the reader failed.
class Bytes {
public:
    explicit Bytes(std::vector<unsigned char> data) : m_data(std::move(data)) {}
    bool Fits(size_t offset, size_t size) const {
        return offset <= m_data.size() && size <= m_data.size() - offset;
    }
    DWORD U32(size_t offset) const {
        if (!Fits(offset, 4)) return 0;
        return m_data[offset] | m_data[offset + 1] << 8 | m_data[offset + 2] << 16 |
               static_cast<DWORD>(m_data[offset + 3]) << 24;
    }
    WORD U16(size_t offset) const {
        return Fits(offset, 2) ? static_cast<WORD>(m_data[offset] | m_data[offset + 1] << 8) : 0;
    }
    bool Equals(size_t offset, const unsigned char* expected, size_t size) const {
        return Fits(offset, size) && memcmp(m_data.data() + offset, expected, size) == 0;
    }
    // A text ended by a zero within [offset, end): ANSI (one unit a byte,
    // only plain ASCII accepted) or UTF-16. False when it has no end there.
    bool Text(size_t offset, size_t end, bool wide, std::wstring* text) const;

private:
    std::vector<unsigned char> m_data;
};

bool Bytes::Text(size_t offset, size_t end, bool wide, std::wstring* text) const {
    text->clear();
    const size_t unit = wide ? 2 : 1;
    for (size_t at = offset; at + unit <= end && Fits(at, unit); at += unit) {
        const wchar_t c = wide ? U16(at) : m_data[at];
        if (c == 0) return true;
        if (!wide && c >= 0x80) return false;  // in some code page: not followed
        text->push_back(c);
    }
    return false;
}

bool ReadLinkFile(const std::wstring& path, std::vector<unsigned char>* data) {
    platform::KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size) ||
        size.QuadPart < kHeaderSize || size.QuadPart > kMaxFileBytes)
        return false;
    data->resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    return ReadFile(file.get(), data->data(), static_cast<DWORD>(data->size()), &read, nullptr) &&
           read == data->size();
}

// The parts of a full local path ("C:\" and each name after it).
std::vector<std::wstring> PathParts(const std::wstring& path) {
    std::vector<std::wstring> parts;
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return parts;
    parts.push_back(path.substr(0, 3));
    size_t start = 3;
    while (start < path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        if (end == start) return {};  // an empty name: no path the shell would keep
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Whether the item list at offset (its size first) is the computer, the
// drive and one file system item for each further part of target, each
// named by the part's long or short name.
bool ItemListNames(const Bytes& bytes, size_t offset, const std::wstring& target, size_t* next) {
    const WORD listSize = bytes.U16(offset);
    const size_t end = offset + 2 + listSize;
    if (listSize < 2 || !bytes.Fits(offset + 2, listSize)) return false;
    const std::vector<std::wstring> parts = PathParts(target);
    if (parts.empty()) return false;
    std::vector<std::wstring> shortParts;
    size_t index = 0;  // the part the next item must name; the computer comes first
    size_t item = offset + 2;
    for (bool computer = true;; computer = false) {
        const WORD itemSize = bytes.U16(item);
        if (itemSize == 0) break;
        if (itemSize < 3 || item + itemSize > end - 2) return false;  // the list ends with a zero size
        const unsigned char type = static_cast<unsigned char>(bytes.U16(item + 2) & 0xFF);
        std::wstring name;
        if (computer) {
            if (type != 0x1F || itemSize < 4 + sizeof kComputerClass ||
                !bytes.Equals(item + 4, kComputerClass, sizeof kComputerClass))
                return false;
        } else if (index == 0) {
            // A drive: its root ("C:\") follows the type.
            if ((type & 0x70) != 0x20 || !bytes.Text(item + 3, item + itemSize, false, &name) ||
                name != parts[0])
                return false;
            ++index;
        } else {
            // A file or folder: size, date, time and attributes, then its
            // name (UTF-16 where the type says so).
            if ((type & 0x70) != 0x30 || index >= parts.size() ||
                !bytes.Text(item + 14, item + itemSize, (type & 0x04) != 0, &name))
                return false;
            if (name != parts[index]) {
                // Windows keeps the short name here and the long one in an
                // extension of the item.
                if (shortParts.empty()) {
                    wchar_t shortPath[MAX_PATH];
                    const DWORD n = GetShortPathNameW(target.c_str(), shortPath, MAX_PATH);
                    if (n == 0 || n >= MAX_PATH) return false;
                    shortParts = PathParts(shortPath);
                }
                if (shortParts.size() != parts.size() || name != shortParts[index]) return false;
            }
            ++index;
        }
        item += itemSize;
    }
    *next = end;
    return index == parts.size();
}

// Whether the volume and path record at offset names target as a local
// path, and its size.
bool LinkInfoNames(const Bytes& bytes, size_t offset, const std::wstring& target, size_t* next) {
    const DWORD size = bytes.U32(offset);
    const DWORD headerSize = bytes.U32(offset + 4);
    const DWORD flags = bytes.U32(offset + 8);
    if (size < 0x1C || !bytes.Fits(offset, size) || headerSize < 0x1C || headerSize > size ||
        flags != 0x1)  // a volume and local path only, no network share
        return false;
    const size_t end = offset + size;
    const bool wide = headerSize >= 0x24;
    const DWORD baseAt = bytes.U32(offset + (wide ? 0x1C : 0x10));
    const DWORD suffixAt = bytes.U32(offset + (wide ? 0x20 : 0x18));
    std::wstring base, suffix;
    if (baseAt == 0 || suffixAt == 0 || baseAt >= size || suffixAt >= size ||
        !bytes.Text(offset + baseAt, end, wide, &base) ||
        !bytes.Text(offset + suffixAt, end, wide, &suffix) || base + suffix != target)
        return false;
    *next = end;
    return true;
}

// The counted UTF-16 string at *offset, which then moves past it; as the
// link object gives it, up to a zero unit (Wine counts the one that ends
// each string).
bool CountedString(const Bytes& bytes, size_t* offset, std::wstring* text) {
    const WORD count = bytes.U16(*offset);
    if (!bytes.Fits(*offset + 2, static_cast<size_t>(count) * 2)) return false;
    text->clear();
    bool ended = false;
    for (WORD i = 0; i < count; ++i) {
        const wchar_t c = bytes.U16(*offset + 2 + i * 2u);
        ended = ended || c == 0;
        if (!ended) text->push_back(c);
    }
    *offset += 2 + static_cast<size_t>(count) * 2;
    return true;
}

bool OnlyNeutralBlocks(const Bytes& bytes, size_t offset) {
    for (;;) {
        const DWORD size = bytes.U32(offset);
        if (!bytes.Fits(offset, 4)) return false;
        if (size < 4) return true;  // the end of the data
        if (size < 8 || !bytes.Fits(offset, size)) return false;
        const DWORD signature = bytes.U32(offset + 4);
        if (signature != kTrackerBlock && signature != kSpecialFolderBlock &&
            signature != kPropertyStoreBlock && signature != kKnownFolderBlock)
            return false;
        offset += size;
    }
}

}  // namespace

bool LinkFileSays(const std::wstring& linkPath, const std::wstring& target,
                  const std::wstring& workingFolder) {
    std::vector<unsigned char> data;
    if (!ReadLinkFile(linkPath, &data)) return false;
    const Bytes bytes(std::move(data));
    const DWORD flags = bytes.U32(0x14);
    if (bytes.U32(0) != kHeaderSize || !bytes.Equals(4, kLinkClass, sizeof kLinkClass) ||
        (flags & ~kFollowedFlags) != 0 || !(flags & kHasItemList) || !(flags & kIsUnicode))
        return false;
    // Icon index, window state (SW_SHOWNORMAL) and key.
    if (bytes.U32(0x38) != 0 || bytes.U32(0x3C) != SW_SHOWNORMAL || bytes.U16(0x40) != 0) return false;
    size_t at = kHeaderSize;
    if (!ItemListNames(bytes, at, target, &at)) return false;
    if ((flags & kHasLinkInfo) && !LinkInfoNames(bytes, at, target, &at)) return false;
    // The strings, in their order, each empty when absent; the relative
    // path is the shell's own fallback for a moved target, no setting.
    const std::wstring empty;
    const struct {
        DWORD flag;
        const std::wstring* wanted;  // null: not compared
    } strings[] = {{kHasName, &empty},      {kHasRelativePath, nullptr}, {kHasWorkingDir, &workingFolder},
                   {kHasArguments, &empty}, {kHasIconLocation, &empty}};
    for (const auto& s : strings) {
        std::wstring text;
        if ((flags & s.flag) && !CountedString(bytes, &at, &text)) return false;
        if (s.wanted != nullptr && text != *s.wanted) return false;
    }
    return OnlyNeutralBlocks(bytes, at);
}
