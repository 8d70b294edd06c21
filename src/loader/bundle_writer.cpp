// The bundle writer (tavbundle.exe), run by "tools/release bundle": appends a
// release folder to the loader as one solid LZMA payload behind its trailer
// (bundle_format.h). The same loader and release give the same bytes.
//
//   tavbundle LOADER.exe RELEASE_FOLDER OUT.exe [--dictionary-mb N]
//
// Exit code 0 when written, 2 when it can't be (a message says why).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "loader/bundle_format.h"
#include "loader/bundle_seal.h"
#include "loader/program_parts.h"
#include "loader/x86_calls.h"
#include "platform/handles.h"
#include "platform/sha256.h"
#include "platform/wide_text.h"

extern "C" {
#include "LzmaEnc.h"
}

namespace {

constexpr int kLiteralContextBits = 1;
constexpr int kFastBytes = 128;
constexpr UInt32 kMatchCycles = 1000;
constexpr unsigned kDefaultDictionaryMb = 64;

// The LZMA encoder gets its memory through this pair; the unnamed first parameter is the allocator
// object, which malloc and free have no use for.
void* LzmaAlloc(void*, size_t size) { return malloc(size); }
void LzmaFree(void*, void* block) { free(block); }
ISzAlloc g_lzmaAlloc = {LzmaAlloc, LzmaFree};

int Refuse(const std::string& why) {
    fprintf(stderr, "bundle: %s\n", why.c_str());
    return 2;
}

// Reads the file with one ReadFile call, whose length is a DWORD; the size limit keeps the cast
// exact. An empty file succeeds without a read, and a read shorter than the size found first is a
// failure. After a failure *bytes may already have been resized.
bool ReadWhole(const std::wstring& path, std::string* bytes) {
    platform::KernelHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x40000000) return false;
    bytes->resize(static_cast<size_t>(size.QuadPart));
    DWORD done = 0;
    return bytes->empty() ||
           (ReadFile(file.get(), &(*bytes)[0], static_cast<DWORD>(bytes->size()), &done, nullptr) &&
            done == bytes->size());
}

struct Entry {
    std::string name;  // UTF-8, parts joined by "/"
    bool folder;
};

// Every folder and file below folder; false (with why) on a link, a
// name the loader wouldn't unpack, or a folder that can't be read.
bool Walk(const std::wstring& root, const std::string& prefix, std::vector<Entry>* entries, std::string* why) {
    WIN32_FIND_DATAW found;
    const std::wstring folder = prefix.empty() ? root : root + L"\\" + platform::Wide(prefix);
    platform::FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find) {
        *why = "can't read the folder " + platform::Narrow(folder);
        return false;
    }
    do {
        const std::wstring wideName = found.cFileName;
        if (wideName == L"." || wideName == L"..") continue;
        const std::string name = (prefix.empty() ? "" : prefix + "/") + platform::Narrow(wideName);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            *why = name + " is a link, not a file or folder";
            return false;
        }
        if (bundle::HasDeviceName(name)) {
            *why = name + " is named like a device (CON, NUL, AUX, COM1, LPT1...): Windows opens the device";
            return false;
        }
        if (!bundle::IsSafeName(name)) {
            *why = "the loader wouldn't unpack the name " + name;
            return false;
        }
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries->push_back({name, isFolder});
        if (isFolder && !Walk(root, name, entries, why)) return false;
    } while (FindNextFileW(find.get(), &found));
    return true;
}

// The extension of a name's last part, lower-case ASCII; empty when none.
std::string Extension(const std::string& name) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// Folders first in byte order of their names (a folder before what it
// holds); then files, alike ones together (texts with texts), so that LZMA
// finds what they share close by: by extension, then by name.
bool StreamOrder(const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    if (!a.folder) {
        const std::string x = Extension(a.name), y = Extension(b.name);
        if (x != y) return x < y;
    }
    return a.name < b.name;
}

// Writes the low bytes of value, lowest first: 0x0102 in 2 bytes becomes 02 01. Higher bytes are
// dropped, so the caller picks a width that holds the value.
void Append(std::string* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::string Hex(const unsigned char* bytes, size_t size) {
    std::string text;
    char pair[3];
    for (size_t i = 0; i < size; ++i) {
        snprintf(pair, sizeof pair, "%02X", bytes[i]);
        text += pair;
    }
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4 && !(argc == 6 && wcscmp(argv[4], L"--dictionary-mb") == 0))
        return Refuse("usage: tavbundle LOADER.exe RELEASE_FOLDER OUT.exe [--dictionary-mb N]");
    const std::wstring loaderPath = argv[1];
    const std::wstring release = argv[2];
    const std::wstring out = argv[3];
    const unsigned dictionaryMb = argc == 6 ? static_cast<unsigned>(_wtoi(argv[5])) : kDefaultDictionaryMb;
    if (dictionaryMb < 1 || dictionaryMb > (bundle::kMaxDictionary >> 20))
        return Refuse("the dictionary is 1 to 256 MB");

    std::string loader;
    if (!ReadWhole(loaderPath, &loader)) return Refuse("can't read the loader " + platform::Narrow(loaderPath));
    const uint32_t imageEnd =
        bundle::ImageEnd(reinterpret_cast<const unsigned char*>(loader.data()), std::min<size_t>(loader.size(), 4096));
    if (imageEnd == 0 || imageEnd != loader.size())
        return Refuse("the loader is no plain program (a bundle or a signed file already?)");
    const uint32_t sealAt = bundle::SealOffset(reinterpret_cast<const unsigned char*>(loader.data()), loader.size());
    if (sealAt == 0) return Refuse("the loader has no seal for the payload (not the build's loader?)");

    std::vector<Entry> entries;
    std::string why;
    if (!Walk(release, "", &entries, &why)) return Refuse(why);
    // By the bytes of the UTF-8 names, not the file system's order.
    std::sort(entries.begin(), entries.end(), StreamOrder);
    bundle::CaseFreeNames names;
    for (const Entry& entry : entries)
        if (!names.Add(entry.name))
            return Refuse(entry.name + " differs from another name of the release in letter case alone: Windows "
                          "takes them for one file");

    std::string stream;
    size_t files = 0;
    // Programs in parts: their bytes, and their parts by kind, the kinds
    // in the order they are first met.
    std::vector<std::string> programs;
    std::vector<std::string> kinds;
    std::vector<std::vector<std::pair<uint32_t, bundle::ProgramPart>>> partsOfKind;
    for (const Entry& entry : entries) {
        std::string content;
        std::vector<bundle::ProgramPart> parts;
        if (!entry.folder) {
            if (!ReadWhole(release + L"\\" + platform::Wide(entry.name), &content))
                return Refuse("can't read " + entry.name + " (or it is 1 GB or larger)");
            bundle::SplitProgram(content, &parts);
        }
        stream.push_back(static_cast<char>(entry.folder    ? bundle::kFolderRecord
                                           : parts.empty() ? bundle::kFileRecord
                                                           : bundle::kPartedFileRecord));
        Append(&stream, entry.name.size(), 2);
        stream += entry.name;
        if (entry.folder) continue;
        ++files;
        Append(&stream, content.size(), 8);
        if (parts.empty()) {
            stream += content;
            continue;
        }
        for (const bundle::ProgramPart& part : parts) {
            const size_t kind = std::find(kinds.begin(), kinds.end(), part.kind) - kinds.begin();
            if (kind == kinds.size()) {
                kinds.push_back(part.kind);
                partsOfKind.emplace_back();
            }
            partsOfKind[kind].emplace_back(static_cast<uint32_t>(programs.size()), part);
        }
        programs.push_back(std::move(content));
    }
    for (const auto& ofKind : partsOfKind) {
        for (const auto& [program, part] : ofKind) {
            std::string bytes = programs[program].substr(static_cast<size_t>(part.offset), static_cast<size_t>(part.size));
            if (part.code) bundle::ConvertX86Calls(reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size(), 0, true);
            stream.push_back(static_cast<char>(bundle::kPartRecord));
            Append(&stream, program, 4);
            Append(&stream, part.offset, 8);
            Append(&stream, part.size, 8);
            stream.push_back(part.code ? 1 : 0);
            stream += bytes;
        }
    }
    stream.push_back(static_cast<char>(bundle::kEndRecord));

    // Tuned on a release of many x86 programs (the benchmark's real set):
    // no position bits (x86 code has no alignment LZMA could use), one
    // literal context bit, long matches, and many match candidates tried.
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 9;
    props.dictSize = dictionaryMb << 20;
    props.reduceSize = static_cast<UInt32>(std::min<size_t>(stream.size(), 0xffffffffu));
    props.lc = kLiteralContextBits;
    props.lp = 0;
    props.pb = 0;
    props.fb = kFastBytes;
    props.mc = kMatchCycles;
    props.numThreads = 1;
    LzmaEncProps_Normalize(&props);
    std::string payload(bundle::kPayloadHeaderSize + stream.size() + stream.size() / 3 + (1 << 17), '\0');
    SizeT packedSize = payload.size() - bundle::kPayloadHeaderSize;
    SizeT propsSize = bundle::kLzmaPropsSize;
    const SRes encoded =
        LzmaEncode(reinterpret_cast<Byte*>(&payload[bundle::kPayloadHeaderSize]), &packedSize,
                   reinterpret_cast<const Byte*>(stream.data()), stream.size(), &props,
                   reinterpret_cast<Byte*>(&payload[0]), &propsSize, 0, nullptr, &g_lzmaAlloc, &g_lzmaAlloc);
    if (encoded != SZ_OK || propsSize != bundle::kLzmaPropsSize) return Refuse("compressing failed (out of memory?)");
    payload.resize(bundle::kPayloadHeaderSize + packedSize);
    for (int i = 0; i < 8; ++i) payload[bundle::kLzmaPropsSize + i] = static_cast<char>((uint64_t(stream.size()) >> (8 * i)) & 0xff);

    bundle::BundleTrailer trailer;
    if (!bundle::SealPayload(&loader, sealAt, payload, stream.size(), &trailer))
        return Refuse("the system can't compute SHA-256");

    // Written beside OUT and moved into place when whole.
    const std::wstring scratch = out + L".part";
    {
        platform::KernelHandle file(
            CreateFileW(scratch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD done = 0;
        bool ok = file.valid();
        ok = ok && WriteFile(file.get(), loader.data(), static_cast<DWORD>(loader.size()), &done, nullptr) &&
             done == loader.size();
        ok = ok && WriteFile(file.get(), &trailer, sizeof trailer, &done, nullptr) && done == sizeof trailer;
        ok = ok && WriteFile(file.get(), payload.data(), static_cast<DWORD>(payload.size()), &done, nullptr) &&
             done == payload.size();
        if (!ok) {
            file.reset();
            DeleteFileW(scratch.c_str());
            return Refuse("can't write " + platform::Narrow(out));
        }
    }
    if (!MoveFileExW(scratch.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(scratch.c_str());
        return Refuse("can't write " + platform::Narrow(out));
    }
    const unsigned folders = static_cast<unsigned>(entries.size() - files);
    printf("Bundled %u file%s and %u folder%s: %lu bytes, compressed to %lu (dictionary %u MB); loader %u bytes\n",
           static_cast<unsigned>(files), files == 1 ? "" : "s", folders, folders == 1 ? "" : "s",
           static_cast<unsigned long>(stream.size()), static_cast<unsigned long>(payload.size()),
           dictionaryMb, static_cast<unsigned>(loader.size()));
    printf("Payload SHA-256: %s\n", Hex(trailer.payloadSha256, sizeof trailer.payloadSha256).c_str());
    return 0;
}
