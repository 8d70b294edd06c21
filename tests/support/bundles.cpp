#include "bundles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "loader/bundle_format.h"
#include "loader/bundle_seal.h"
#include "loader/loader_language.h"
#include "platform/string_resource.h"
#include "platform/wide_text.h"
#include "process_runner.h"
#include "sandbox.h"
#include "uninstall_run.h"

extern "C" {
#include "LzmaEnc.h"
}

namespace testing_support {

namespace {

void* LzmaAlloc(void*, size_t size) { return malloc(size); }
void LzmaFree(void*, void* block) { free(block); }
ISzAlloc g_lzmaAlloc = {LzmaAlloc, LzmaFree};

std::string Little(uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return out;
}

}  // namespace

std::string FolderRecord(const std::string& name) {
    return std::string(1, static_cast<char>(bundle::kFolderRecord)) + Little(name.size(), 2) + name;
}

std::string FileRecord(const std::string& name, const std::string& content) {
    return std::string(1, static_cast<char>(bundle::kFileRecord)) + Little(name.size(), 2) + name +
           Little(content.size(), 8) + content;
}

bool MakeBundleOfStream(const std::string& records, const std::string& out) {
    const std::string stream = records + std::string(1, static_cast<char>(bundle::kEndRecord));
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.dictSize = 1 << 20;
    props.numThreads = 1;
    LzmaEncProps_Normalize(&props);
    std::string payload(bundle::kPayloadHeaderSize + stream.size() * 2 + 4096, '\0');
    SizeT packed = payload.size() - bundle::kPayloadHeaderSize;
    SizeT propsSize = bundle::kLzmaPropsSize;
    const SRes encoded = LzmaEncode(reinterpret_cast<Byte*>(&payload[bundle::kPayloadHeaderSize]), &packed,
                                    reinterpret_cast<const Byte*>(stream.data()), stream.size(), &props,
                                    reinterpret_cast<Byte*>(&payload[0]), &propsSize, 0, nullptr, &g_lzmaAlloc,
                                    &g_lzmaAlloc);
    EXPECT_EQ(encoded, SZ_OK);
    if (encoded != SZ_OK) return false;
    payload.resize(bundle::kPayloadHeaderSize + packed);
    payload.replace(bundle::kLzmaPropsSize, 8, Little(stream.size(), 8));

    std::string loader = ReadFileText(BuildDir() + "\\tavloader.exe");
    const uint32_t sealAt = bundle::SealOffset(reinterpret_cast<const unsigned char*>(loader.data()), loader.size());
    EXPECT_NE(sealAt, 0u);
    if (sealAt == 0) return false;
    bundle::BundleTrailer trailer;
    EXPECT_TRUE(bundle::SealPayload(&loader, sealAt, payload, stream.size(), &trailer));
    WriteFileText(out, loader + std::string(reinterpret_cast<const char*>(&trailer), sizeof trailer) + payload);
    return FileExists(out);
}

bool MakeBundle(const std::string& releaseFolder, const std::string& out) {
    const std::string command = "\"" + BuildDir() + "\\tools\\tavbundle.exe\" \"" + BuildDir() + "\\tavloader.exe\" \"" +
                                releaseFolder + "\" \"" + out + "\"";
    RunOptions options;
    options.timeoutMs = 170000;
    const RunResult r = RunProgram(command, options);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u) << command;
    // EXPECT lets the function run on after a failure, so the outcome is tested again for the
    // caller.
    return r.finished && r.exitCode == 0 && FileExists(out);
}

BundleLayout ReadBundleLayout(const std::string& bundle) {
    BundleLayout layout;
    const std::string bytes = ReadFileText(bundle);
    const uint32_t end = bundle::ImageEnd(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          bytes.size() < 4096 ? bytes.size() : 4096);
    bundle::BundleTrailer trailer;
    // Without a full trailer behind the image the layout stays all zero, which callers can test
    // for.
    if (end == 0 || bytes.size() < end + sizeof trailer) return layout;
    memcpy(&trailer, bytes.data() + end, sizeof trailer);
    layout.trailerOffset = end;
    layout.payloadOffset = end + sizeof trailer;
    layout.payloadSize = trailer.payloadSize;
    return layout;
}

void PlaceSetupStandIn(const std::string& folder) {
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((ToolsDir() + "\\setup_standin.exe").c_str(), (folder + "\\setup.exe").c_str(), FALSE));
}

std::string UnpackFoldersInTemp() {
    std::string found;
    // The name is joined without a separator, so TempPath must end in a backslash.
    for (const std::string& name : ListFolder(TempPath()))
        if (_strnicmp(name.c_str(), "Tav", 3) == 0 && FolderExists(TempPath() + name)) found += name + " ";
    return found;
}

HMODULE LoaderResources() {
    // Loaded once for the test program's life.
    static HMODULE module = LoadLibraryExW(platform::Wide(BuildDir() + "\\tavloader.exe").c_str(), nullptr,
                                           LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    return module;
}

std::string LoaderTextIn(const std::string& code, UINT id) {
    for (const platform::Language& l : loader::LoaderLanguages(LoaderResources()))
        if (l.code == code) return platform::Narrow(platform::StringResourceIn(LoaderResources(), id, l.id));
    return std::string();
}

void StandInBundleTest::SetUp() {
    PlaceSetupStandIn(m_release / "release");
    WriteFileText(m_release / "release\\readme.txt", "read me");
    m_bundle = m_downloads / "T6.exe";
    ASSERT_TRUE(MakeBundle(m_release / "release", m_bundle));
    m_report = m_downloads / "report.txt";
    SetEnvironmentVariableA("TAVELON_STANDIN_REPORT", m_report.c_str());
}

void StandInBundleTest::TearDown() { SetEnvironmentVariableA("TAVELON_STANDIN_REPORT", nullptr); }

std::string StandInBundleTest::Reported(const std::string& what) const {
    for (const std::string& line : ReadLines(m_report))
        if (line.compare(0, what.size() + 2, what + ": ") == 0) return line.substr(what.size() + 2);
    return "(none)";
}

}  // namespace testing_support
