// Unpacking a bundle's payload: the bytes decoded are the bytes hashed, so a
// payload that changes while the loader reads it leaves nothing unpacked;
// and the call converter gives back every byte, whatever the pieces the
// decoder hands out.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "bundles.h"
#include "loader/bundle_format.h"
#include "loader/payload_check.h"
#include "loader/payload_unpack.h"
#include "loader/x86_calls.h"
#include "platform/handles.h"
#include "platform/wide_text.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

// Bytes that LZMA can't pack (so the payload spans several of the
// loader's reads), the same in every run.
std::string NoiseBytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// The files below folder, "name=bytes" each, folders left out.
std::vector<std::string> FilesBelow(const std::string& folder, const std::string& prefix = "") {
    std::vector<std::string> files;
    for (const std::string& name : ListFolder(folder)) {
        const std::string path = folder + "\\" + name;
        if (FolderExists(path)) {
            for (const std::string& file : FilesBelow(path, prefix + name + "\\")) files.push_back(file);
        } else {
            files.push_back(prefix + name + "=" + ReadFileText(path));
        }
    }
    return files;
}

// What the loader of bundle expects: the seal in its image.
loader::ExpectedPayload SealOf(const std::string& bundle) {
    const std::string bytes = ReadFileText(bundle);
    const unsigned char* image = reinterpret_cast<const unsigned char*>(bytes.data());
    const uint32_t at = bundle::SealOffset(image, bytes.size());
    loader::ExpectedPayload expected;
    bundle::PayloadSeal seal;
    EXPECT_NE(at, 0u);
    if (at == 0) return expected;
    memcpy(&seal, image + at, sizeof seal);
    expected.size = seal.payloadSize;
    expected.unpackedSize = seal.unpackedSize;
    memcpy(expected.sha256, seal.payloadSha256, sizeof expected.sha256);
    return expected;
}

struct Tamper {
    std::string bundle;
    uint64_t offset = 0;
    std::string payload;  // written over the payload when it is time
    bool done = false;

    void Now() {
        platform::KernelHandle file(CreateFileW(platform::Wide(bundle).c_str(), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                nullptr));
        ASSERT_TRUE(file.valid());
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        ASSERT_TRUE(SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN));
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.get(), payload.data(), static_cast<DWORD>(payload.size()), &written, nullptr));
        ASSERT_EQ(written, payload.size());
        done = true;
    }
};

void TamperOnFirstProgress(void* context, uint64_t, uint64_t) {
    Tamper* tamper = static_cast<Tamper*>(context);
    if (!tamper->done) tamper->Now();
}

// The loader reads from a share, whose server need not keep the file as it
// was when the loader opened it: the payload changes after the loader found
// it, or after it read the first part. Another release (the same names and
// sizes, so the same header) is put in its place; it decodes well. Nothing
// may be left of it, and the control run unpacks the release.
TEST(PayloadUnpack, APayloadChangedWhileItIsReadLeavesNoFile) {
    TempFolder work;
    for (const char* release : {"one", "two"}) {
        CreateDirectoryA((work / release).c_str(), nullptr);
        CreateDirectoryA((work / release + "\\docs").c_str(), nullptr);
        // A program too: its file is written in parts.
        ASSERT_TRUE(CopyFileA((ReleaseDir() + "\\Tavlo6.exe").c_str(), (work / release + "\\Tavlo6.exe").c_str(),
                              FALSE));
    }
    // Larger than the loader's reads of 256 KB.
    WriteFileText(work / "one\\data.bin", NoiseBytes(700 * 1024, 1));
    WriteFileText(work / "one\\docs\\readme.txt", "the first release");
    WriteFileText(work / "two\\data.bin", std::string(700 * 1024, 'x'));
    WriteFileText(work / "two\\docs\\readme.txt", "the other release");
    ASSERT_TRUE(MakeBundle(work / "one", work / "one.exe"));
    ASSERT_TRUE(MakeBundle(work / "two", work / "two.exe"));
    const BundleLayout one = ReadBundleLayout(work / "one.exe");
    const BundleLayout two = ReadBundleLayout(work / "two.exe");
    ASSERT_EQ(one.payloadOffset, two.payloadOffset);
    ASSERT_GT(one.payloadSize, 512u * 1024);
    ASSERT_LT(two.payloadSize, one.payloadSize);
    // The other payload, padded to the first one's size: the decoder stops
    // where the stream's stated size is reached.
    std::string other = ReadFileText(work / "two.exe").substr(static_cast<size_t>(two.payloadOffset));
    other.resize(static_cast<size_t>(one.payloadSize), '\0');

    const struct {
        const char* when;
        bool beforeUnpacking;
        bool whileUnpacking;
    } cases[] = {
        {"never (the control)", false, false},
        {"after the payload was found", true, false},
        {"after its first part was read", false, true},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        const std::string bundle = work / ("run" + std::to_string(run) + ".exe");
        const std::string root = work / ("out" + std::to_string(run));
        ++run;
        ASSERT_TRUE(CopyFileA((work / "one.exe").c_str(), bundle.c_str(), FALSE));
        ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
        Tamper tamper;
        tamper.bundle = bundle;
        tamper.offset = one.payloadOffset;
        tamper.payload = other;

        platform::KernelHandle file(CreateFileW(platform::Wide(bundle).c_str(), GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                nullptr));
        ASSERT_TRUE(file.valid());
        loader::PayloadPlace place;
        std::wstring why;
        ASSERT_TRUE(loader::FindPayload(file.get(), SealOf(bundle), &place, &why)) << platform::Narrow(why);
        if (c.beforeUnpacking) tamper.Now();
        std::wstring what;
        const loader::UnpackResult result =
            loader::UnpackPayload(file.get(), place, platform::Wide(root), false,
                                  c.whileUnpacking ? TamperOnFirstProgress : nullptr, &tamper, &what);
        if (!c.beforeUnpacking && !c.whileUnpacking) {
            EXPECT_EQ(result, loader::UnpackResult::kDone) << platform::Narrow(what);
            EXPECT_EQ(FilesBelow(root), FilesBelow(work / "one"));
            continue;
        }
        EXPECT_TRUE(tamper.done);
        EXPECT_EQ(result, loader::UnpackResult::kDamaged) << platform::Narrow(what);
        const std::vector<std::string> left = FilesBelow(root);
        EXPECT_TRUE(left.empty()) << left.size() << " files left, first " << left[0].substr(0, left[0].find('='));
    }
}

// x86 code as a compiler leaves it, roughly: calls (near targets, both
// ways), calls to far targets, and bytes that merely look like calls.
std::string CodeLikeBytes(size_t size) {
    std::string code = NoiseBytes(size, 7);
    for (size_t i = 0; i + 5 <= size; i += 11) {
        code[i] = static_cast<char>(0xE8);
        code[i + 4] = static_cast<char>((i / 11) % 3 == 0 ? 0x00 : (i / 11) % 3 == 1 ? 0xFF : 0x12);
    }
    // The stretch ends inside a call.
    code[size - 3] = static_cast<char>(0xE8);
    return code;
}

// Decoding is given the converted code in pieces of any size, as the LZMA
// decoder hands them out; what isn't final yet is given again with what
// follows, as the loader does.
std::string DecodeInPieces(const std::string& converted, size_t pieceSize) {
    std::string out;
    std::string pending;
    uint32_t position = 0;
    for (size_t at = 0; at < converted.size(); at += pieceSize) {
        pending += converted.substr(at, pieceSize);
        const bool last = at + pieceSize >= converted.size();
        size_t done = bundle::ConvertX86Calls(reinterpret_cast<unsigned char*>(&pending[0]), pending.size(), position,
                                              false);
        if (last) done = pending.size();
        out += pending.substr(0, done);
        pending.erase(0, done);
        position += static_cast<uint32_t>(done);
    }
    return out;
}

TEST(X86Calls, DecodingInPiecesOfAnySizeGivesTheCodeBack) {
    const std::string code = CodeLikeBytes(100003);
    std::string converted = code;
    const size_t done =
        bundle::ConvertX86Calls(reinterpret_cast<unsigned char*>(&converted[0]), converted.size(), 0, true);
    EXPECT_GE(done + 4, converted.size());
    EXPECT_NE(converted, code);
    // The same target called from two places gives the same bytes.
    std::string twice("\xE8\x10\x00\x00\x00\xE8\x0B\x00\x00\x00", 10);
    bundle::ConvertX86Calls(reinterpret_cast<unsigned char*>(&twice[0]), twice.size(), 0, true);
    EXPECT_EQ(twice.substr(1, 4), twice.substr(6, 4));
    for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(4), size_t(5), size_t(6), size_t(4099),
                         converted.size()}) {
        SCOPED_TRACE(piece);
        EXPECT_TRUE(DecodeInPieces(converted, piece) == code);
    }
}

// Programs go into the bundle in parts, with their code converted, and
// come out as they were: the loader's real decoding of the writer's real
// payload.
TEST(X86Calls, ProgramsComeOutOfABundleAsTheyWentIn) {
    TempFolder work;
    CreateDirectoryA((work / "release").c_str(), nullptr);
    PlaceSetupStandIn(work / "release");
    ASSERT_TRUE(CopyFileA((ReleaseDir() + "\\Tavlo6.exe").c_str(), (work / "release\\Tavlo6.exe").c_str(), FALSE));
    ASSERT_TRUE(MakeBundle(work / "release", work / "bundle.exe"));
    platform::KernelHandle file(CreateFileW(platform::Wide(work / "bundle.exe").c_str(), GENERIC_READ,
                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.valid());
    loader::PayloadPlace place;
    std::wstring why;
    ASSERT_TRUE(loader::FindPayload(file.get(), SealOf(work / "bundle.exe"), &place, &why));
    CreateDirectoryA((work / "out").c_str(), nullptr);
    std::wstring what;
    ASSERT_EQ(loader::UnpackPayload(file.get(), place, platform::Wide(work / "out"), false, nullptr, nullptr, &what),
              loader::UnpackResult::kDone)
        << platform::Narrow(what);
    EXPECT_TRUE(FilesBelow(work / "out") == FilesBelow(work / "release"));
}

}  // namespace
