#include "bundles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "loader/bundle_format.h"
#include "process_runner.h"
#include "sandbox.h"
#include "uninstall_run.h"

namespace testing_support {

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

}  // namespace testing_support
