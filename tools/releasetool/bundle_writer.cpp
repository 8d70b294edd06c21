/*
 * Packs a release folder behind a loader program as one file, and unpacks such a file again.
 * WriteBundle builds three blocks in memory: the loader's image, a stream of records that lists
 * folders and file contents, and that stream compressed. It then writes image, trailer and
 * compressed payload in that order. Failures travel up as false plus a text in problem, and the
 * first one stops the work. Unpacking leaves the format to the bundle functions, which check the
 * payload before a file is unpacked.
 */
#include "bundle_writer.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bundle/bundle_format.h"
#include "bundle/payload_location.h"
#include "bundle/payload_unpacker.h"
#include "bundle/sha256.h"
#include "platform/handles.h"
#include "platform/wide_text.h"

extern "C" {
#include <LzmaEnc.h>
}

namespace reltool {

namespace {

using Bytes = std::vector<uint8_t>;

// One item found below the release folder: name is what goes into the bundle, path is what the
// item is read from on this machine.
struct Entry {
    std::string name;  // UTF-8, "\"-separated, relative to the release folder
    std::wstring path;
    bool folder = false;
};

// The release's own path, from the tool's command line (ANSI), as wide.
std::wstring WidePath(const std::string& ansi) { return platform::Wide(platform::FromAnsiCodePage(ansi)); }

// Every folder and file below folder; false when a folder can't be listed
// or an entry is neither a plain file nor a folder (a link).
bool ListTree(const std::wstring& folder, const std::string& prefix, std::vector<Entry>* entries,
              std::string* problem) {
    WIN32_FIND_DATAW found;
    platform::FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find) {
        *problem = "can't list " + platform::Narrow(folder);
        return false;
    }
    // Entries are collected depth first, a folder before its contents. With the prefix "docs\" a
    // file a.txt becomes "docs\a.txt". An empty subfolder still yields its own entry, so it isn't
    // lost from the bundle.
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        Entry entry;
        entry.name = prefix + platform::Narrow(name);
        entry.path = folder + L"\\" + name;
        entry.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Tested before the entry is stored or descended into: following a junction could bring in
        // files from outside the release, or loop forever when it points to a parent folder.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            *problem = entry.name + " is a link; a bundle holds plain files and folders only";
            return false;
        }
        entries->push_back(entry);
        if (entry.folder && !ListTree(entry.path, entry.name + "\\", entries, problem)) return false;
    } while (FindNextFileW(find.get(), &found));
    return true;
}

// Replaces the contents of bytes with the whole file. Files above 0x7fffffff bytes (2 GiB less
// one) are refused; an empty file succeeds with an empty vector. While the handle is open, others
// may read the file but not open it for writing.
bool ReadWholeFile(const std::wstring& path, Bytes* bytes) {
    platform::KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7fffffff) return false;
    bytes->resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes->size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes->size() - done, 1u << 24));
        // A read may deliver less than asked for, so the loop advances by what came. Zero bytes
        // before the expected size means that the file ended early; without that test the loop
        // would never finish.
        if (!ReadFile(file.get(), bytes->data() + done, want, &got, nullptr) || got == 0) return false;
        done += got;
    }
    return true;
}

// Appends the kind in one byte, the name's length in two bytes, low byte first, and the name
// without a terminator. For "a\b" that is the kind, 03 00 and three characters, six bytes in all.
// The length isn't checked here; the caller has to.
void PutRecordHead(Bytes* stream, uint8_t kind, const std::string& name) {
    uint8_t head[3] = {kind};
    bundle::PutLittleEndian(name.size(), head + 1, 2);
    stream->insert(stream->end(), head, head + 3);
    stream->insert(stream->end(), name.begin(), name.end());
}

// The extension of a name, lower case ASCII: files of one kind lie next to
// each other in the stream, where the encoder finds their likenesses.
std::string Extension(const std::string& name) {
    // Searching for the backslash too keeps a dot in a folder's name from counting:
    // "docs.v2\readme" has no extension, while "bin\Setup.EXE" gives ".exe".
    const size_t dot = name.find_last_of(".\\");
    std::string extension = dot == std::string::npos || name[dot] != '.' ? std::string() : name.substr(dot);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// The record stream of the release: its folders (each before what it
// holds: byte order puts "a" before "a\b"), then its files by extension
// and name.
bool RecordStream(const std::string& release, Bytes* stream, BundleSummary* summary, std::string* problem) {
    std::vector<Entry> entries;
    if (!ListTree(WidePath(release), "", &entries, problem)) return false;
    // Names are the last tie-breaker and differ within a release, so the result doesn't depend on
    // the order in which the file system lists them. For example b.dll, sub\c.DLL and a.txt come
    // out in just that order, because ".dll" sorts before ".txt".
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        if (!a.folder) {
            const std::string ea = Extension(a.name), eb = Extension(b.name);
            if (ea != eb) return ea < eb;
        }
        return a.name < b.name;
    });
    // One buffer serves all files in turn; each read resizes it and fills it completely, so
    // nothing of the previous file remains.
    Bytes content;
    for (const Entry& entry : entries) {
        if (!bundle::IsSafeRecordName(entry.name) || entry.name.size() > bundle::kMaxNameBytes) {
            *problem = "the name " + entry.name + " can't be carried in a bundle";
            return false;
        }
        if (entry.folder) {
            PutRecordHead(stream, bundle::kFolder, entry.name);
            ++summary->folders;
            continue;
        }
        if (!ReadWholeFile(entry.path, &content)) {
            *problem = "can't read " + entry.name;
            return false;
        }
        PutRecordHead(stream, bundle::kFile, entry.name);
        uint8_t size[8];
        bundle::PutLittleEndian(content.size(), size, 8);
        stream->insert(stream->end(), size, size + 8);
        stream->insert(stream->end(), content.begin(), content.end());
        ++summary->files;
    }
    // The closing record has an empty name, so it is three bytes long, and it is written even for
    // an empty release.
    PutRecordHead(stream, bundle::kEnd, std::string());
    return true;
}

void* LzmaAlloc(void*, size_t size) { return malloc(size); }
void LzmaFree(void*, void* address) { free(address); }

// The payload: LZMA properties, the unpacked size, the LZMA stream. The
// encoder's strongest setting, its dictionary as large as the stream (up to
// the largest that a loader accepts), so that the loader holds no more in
// memory than it unpacks.
bool Compress(const Bytes& stream, Bytes* payload, std::string* problem) {
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 9;
    // The dictionary never goes below 4096 bytes: a stream of 1000 bytes gets 4096, one larger
    // than kMaxDictionary gets kMaxDictionary.
    props.dictSize = static_cast<UInt32>(std::max<size_t>(std::min<size_t>(stream.size(), bundle::kMaxDictionary),
                                                          1u << 12));
    props.fb = 273;
    props.numThreads = 1;
    LzmaEncProps_Normalize(&props);
    // Room for data that grows when compressed: the stream, a third more and 64 KiB. A stream of
    // 3,000,000 bytes gets 4,065,536 bytes behind the header. The encoder takes outSize as the
    // room available and returns the length used, to which the vector is cut at the end.
    payload->resize(bundle::kPayloadHeaderSize + stream.size() + stream.size() / 3 + (1u << 16));
    SizeT outSize = payload->size() - bundle::kPayloadHeaderSize;
    SizeT propsSize = bundle::kLzmaPropsSize;
    ISzAlloc alloc = {LzmaAlloc, LzmaFree};
    // The 0 asks for no end mark in the LZMA stream, so the unpacked size stored in the header
    // below is what tells a reader where the data ends.
    const SRes result = LzmaEncode(payload->data() + bundle::kPayloadHeaderSize, &outSize, stream.data(),
                                   stream.size(), &props, payload->data(), &propsSize, 0, nullptr, &alloc, &alloc);
    if (result != SZ_OK || propsSize != bundle::kLzmaPropsSize) {
        *problem = result == SZ_ERROR_MEM ? "not enough memory to compress the release"
                                          : "the LZMA encoder failed";
        return false;
    }
    bundle::PutLittleEndian(stream.size(), payload->data() + bundle::kLzmaPropsSize, 8);
    payload->resize(bundle::kPayloadHeaderSize + outSize);
    return true;
}

// The loader's image, without anything appended to it; false when it is
// no program or carries a signature.
bool LoaderImage(const std::string& loader, Bytes* image, std::string* problem) {
    uint64_t end = 0;
    if (!ReadWholeFile(WidePath(loader), image) || !bundle::ImageEnd(image->data(), image->size(), &end) ||
        end > image->size()) {
        *problem = "the loader " + loader + " is missing or no program";
        return false;
    }
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image->data());
    const IMAGE_NT_HEADERS32* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(image->data() + dos->e_lfanew);
    // The directory's entry count is tested first, since a header may declare fewer entries than
    // the signature's index, 4, needs.
    if (nt->OptionalHeader.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_SECURITY &&
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY].Size != 0) {
        *problem = "the loader " + loader + " is signed: sign the bundle instead, once it is written";
        return false;
    }
    image->resize(static_cast<size_t>(end));
    return true;
}

// Writes in pieces of at most 16 MiB: 40 MiB go out as 16, 16 and 8. Unlike a short read, a short
// write counts as failure. A size of zero succeeds without a write.
bool WriteAll(HANDLE file, const uint8_t* data, size_t size) {
    while (size > 0) {
        DWORD written = 0;
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(size, 1u << 24));
        if (!WriteFile(file, data, piece, &written, nullptr) || written != piece) return false;
        data += piece;
        size -= piece;
    }
    return true;
}

}  // namespace

bool WriteBundle(const BundleRequest& request, BundleSummary* summary, std::string* problem) {
    Bytes image, stream, payload;
    if (!LoaderImage(request.loader, &image, problem) || !RecordStream(request.release, &stream, summary, problem) ||
        !Compress(stream, &payload, problem))
        return false;
    bundle::Trailer trailer;
    trailer.payloadSize = payload.size();
    bundle::Sha256 hash;
    // The digest covers the compressed payload alone, not the loader or the trailer, so it can be
    // put into the trailer that precedes the payload.
    if (!hash.Update(payload.data(), payload.size()) || !hash.Finish(trailer.digest)) {
        *problem = "the payload's SHA-256 can't be computed";
        return false;
    }
    uint8_t trailerBytes[bundle::kTrailerSize];
    bundle::EncodeTrailer(trailer, trailerBytes);

    // Written beside the bundle and renamed into place when complete.
    const std::wstring output = WidePath(request.output);
    const std::wstring partial = output + L".partial";
    {
        platform::KernelHandle file(
            CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || !WriteAll(file.get(), image.data(), image.size()) ||
            !WriteAll(file.get(), trailerBytes, sizeof trailerBytes) ||
            !WriteAll(file.get(), payload.data(), payload.size())) {
            // The file was opened without sharing, so it has to be closed before it can be
            // deleted. On success the end of the block closes it, which the rename below needs for
            // the same reason.
            file.reset();
            DeleteFileW(partial.c_str());
            *problem = "can't write " + request.output;
            return false;
        }
    }
    // Both names lie in the same folder, so this is a rename and not a copy. If it fails, a bundle
    // already there stays as it was.
    if (!MoveFileExW(partial.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(partial.c_str());
        *problem = "can't write " + request.output;
        return false;
    }
    summary->unpackedBytes = stream.size();
    summary->loaderBytes = image.size();
    summary->payloadBytes = payload.size();
    summary->bundleBytes = image.size() + sizeof trailerBytes + payload.size();
    memcpy(summary->digest, trailer.digest, sizeof trailer.digest);
    return true;
}

// Check and unpacking use the same open handle, which keeps others from opening the file for
// writing in between: the bytes unpacked are those that were checked. The check also fills place,
// which the unpacking needs.
bool ExtractBundle(const std::string& path, const std::string& folder, std::string* problem) {
    platform::KernelHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    bundle::PayloadPlace place;
    if (!file || bundle::CheckPayload(file.get(), &place) != bundle::PayloadCheck::kWhole) {
        *problem = path + " is no bundle, or it is damaged";
        return false;
    }
    const bundle::UnpackOutcome outcome = bundle::UnpackPayload(file.get(), place, WidePath(folder), false);
    if (outcome.result != bundle::UnpackResult::kDone) {
        *problem = "can't unpack " + path;
        return false;
    }
    return true;
}

}  // namespace reltool
