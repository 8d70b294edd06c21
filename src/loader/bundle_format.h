// The bundle: one Windows program that carries a whole release. The loader
// (loader_main.cpp) reads this format and the bundle writer
// (bundle_writer.cpp) writes it; nothing else knows it.
//
//   [the loader's image]      the loader's file as built, ending where its
//                             last section ends; its section ".tavseal"
//                             holds the PayloadSeal below, filled in by
//                             the writer (before the file is signed)
//   [trailer, 64 bytes]       right after the image: BundleTrailer below
//   [payload]                 payloadSize bytes
//   [anything]                an Authenticode signature, added after the
//                             payload; the loader never looks at it
//
// The loader finds the trailer from its own section table, never from the
// end of the file, so a signature appended later doesn't move it. It
// trusts only the seal, read from its own image as Windows mapped it (the
// image the signature was checked for): the trailer and the payload read
// from the file must match it, whatever file has the loader's name now.
//
// The payload is the release as one solid LZMA stream:
//   5 bytes    LZMA properties (lc/lp/pb, dictionary size)
//   8 bytes    size of the unpacked stream, little-endian
//   the LZMA data, without an end marker
// The unpacked stream is a row of records: every folder first, in the byte
// order of their names (so each comes after the one that holds it); then
// the files, alike ones together: by extension, then by name. A 32-bit x86
// program is written in parts: its record makes the file, and its parts
// (headers, each section, what follows them) come after all files, each
// with the like parts of the other programs (every program's code, then
// every program's data, ...), where LZMA finds what they share:
//   'D', name length (16 bits), name          a folder
//   'F', name length (16 bits), name, size (64 bits), the file's bytes
//   'S', name length (16 bits), name, size (64 bits)
//                                             a file in parts; the n-th
//                                             such record is file n
//   'P', file (32 bits), offset (64 bits), size (64 bits), code (8 bits),
//        the part's bytes                     a part of file n, where it
//        goes in it; code 1: its bytes went through the call converter
//        (x86_calls.h), positions counted from the part's start
//   'E'                                       the end; nothing may follow,
//                                             every file in parts is whole
// Names are UTF-8 and relative, their parts joined by "/". All numbers are
// little-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bundle {

constexpr char kMagic[8] = {'T', 'A', 'V', 'B', 'N', 'D', 'L', '1'};

#pragma pack(push, 1)
struct BundleTrailer {
    char magic[8];
    uint32_t trailerSize;      // sizeof(BundleTrailer)
    uint32_t reserved;         // 0
    uint64_t payloadSize;      // bytes of payload after the trailer
    unsigned char payloadSha256[32];
    uint64_t unpackedSize;     // size of the unpacked stream, as in the payload
};
#pragma pack(pop)
static_assert(sizeof(BundleTrailer) == 64, "the trailer is 64 bytes");
#pragma pack(push, 1)

constexpr unsigned char kPartedFileRecord = 'S';
constexpr unsigned char kPartRecord = 'P';
// The payload the loader was made for, in the loader's own image. The
// writer finds it as the start of the raw data of section kSealSection,
// beginning with kSealMagic, and fills in the rest.
constexpr char kSealMagic[8] = {'T', 'A', 'V', 'S', 'E', 'A', 'L', '1'};
constexpr char kSealSection[8] = {'.', 't', 'a', 'v', 's', 'e', 'a', 'l'};
struct PayloadSeal {
    char magic[8];
    uint64_t payloadSize;      // 0 in a loader not yet sealed
    uint64_t unpackedSize;
    unsigned char payloadSha256[32];
};
static_assert(sizeof(PayloadSeal) == 56, "the seal is 56 bytes");
#pragma pack(pop)

constexpr unsigned char kFolderRecord = 'D';
constexpr unsigned char kFileRecord = 'F';
constexpr unsigned char kEndRecord = 'E';
constexpr size_t kLzmaPropsSize = 5;
constexpr size_t kPayloadHeaderSize = kLzmaPropsSize + 8;
constexpr size_t kMaxNameLength = 1024;
// The largest dictionary the loader accepts (it allocates no more than the
// unpacked stream's size anyway).
constexpr uint32_t kMaxDictionary = 256u << 20;

// Where the image of a program ends in its file: the end of its headers or
// of its last section's raw data, whichever is further; 0 when headers (the
// first headersSize bytes of the file) are no 32-bit PE image.
uint32_t ImageEnd(const unsigned char* headers, size_t headersSize);

// Where the seal lies in the file of a loader (image, the whole file's
// first imageSize bytes): the offset of its section's raw data when that
// section holds a whole seal starting with kSealMagic; 0 otherwise.
uint32_t SealOffset(const unsigned char* image, size_t imageSize);

// Whether a record's name may be unpacked: relative, UTF-8, parts of
// 1..255 bytes joined by "/", none "." or "..", ending in a dot or a space,
// holding a control character or one of \ : * ? " < > |, or named like a
// device (platform/file_names.h: "CON", "nul.txt", "COM1.dll").
bool IsSafeName(const std::string& name);

// Whether a part of name is named like a device.
bool HasDeviceName(const std::string& name);

// The names of one release, for finding two that differ in letter case
// alone ("a.dll" and "A.dll", easy to make on Linux): Windows takes them
// for one file.
class CaseFreeNames {
public:
    // False when a name equal to name but for case was added before (the
    // set then stays as it was).
    bool Add(const std::string& name);

private:
    std::vector<std::wstring> m_keys;  // sorted
};

}  // namespace bundle
