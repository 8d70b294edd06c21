// Bundles for the tests: a release folder appended to the build's loader by
// the build's bundle writer, and where the parts of a bundle lie.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sandbox.h"

namespace testing_support {

// Writes the bundle of releaseFolder to out; false (with a test failure)
// when the writer fails.
bool MakeBundle(const std::string& releaseFolder, const std::string& out);

struct BundleLayout {
    uint64_t trailerOffset = 0;
    uint64_t payloadOffset = 0;
    uint64_t payloadSize = 0;
};
// Read from the bundle's headers and trailer.
BundleLayout ReadBundleLayout(const std::string& bundle);

// The records of an unpacked stream (bundle_format.h), for a payload that
// the bundle writer would refuse to make.
std::string FolderRecord(const std::string& name);
std::string FileRecord(const std::string& name, const std::string& content);

// Writes to out the build's loader sealed for stream (the records and the
// end record), compressed as the writer does it: a bundle of names the
// writer refuses. False (with a test failure) when it can't.
bool MakeBundleOfStream(const std::string& stream, const std::string& out);

// A copy of the test's stand-in for setup.exe (tools/setup_standin.cpp) as
// folder\setup.exe, with a manifest-free folder around it.
void PlaceSetupStandIn(const std::string& folder);

// The build's loader (tavloader.exe) loaded as data, for its resources:
// null when it can't be.
HMODULE LoaderResources();

// The loader's text id in exactly the language whose code is code ("de"),
// UTF-8; empty when the loader has no such language or text.
std::string LoaderTextIn(const std::string& code, UINT id);

// The folders named Tav* in the temporary folder.
std::string UnpackFoldersInTemp();

// A bundle of the stand-in for setup.exe (which reports how it was started)
// and a readme, in a downloads folder of its own.
class StandInBundleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The value of a "what: value" line of the stand-in's report; "(none)".
    std::string Reported(const std::string& what) const;

    TempFolder m_release;
    TempFolder m_downloads;
    std::string m_bundle;
    std::string m_report;
};

}  // namespace testing_support
