// The folder of the running executable.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/setup_state.h"
#include "platform/paths.h"
#include "process_runner.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

// Set by FromDriveRoot for the copy of this program that it starts.
constexpr char kExpectedVariable[] = "TAVELON_EXPECTED_MODULE_FOLDER";

TEST(ModuleFolder, OfRunningExecutable) {
    const char* expected = getenv(kExpectedVariable);
    // The test programs are built into build\tests, beside build\release.
    const std::string folder = expected != nullptr
                                   ? std::string(expected)
                                   : platform::ParentFolder(ReleaseDir()) + "\\tests";
    EXPECT_EQ(ModuleFolder(), folder);
}

TEST(ModuleFolder, FromDriveRootIsDriveAlone) {
    // A copy of this program in the root of C: runs the test above, which
    // then expects "C:" with no backslash.
    const std::string copy = "C:\\module_folder_probe.exe";
    ASSERT_TRUE(CopyFileA(ModulePath().c_str(), copy.c_str(), FALSE));
    ASSERT_TRUE(SetEnvironmentVariableA(kExpectedVariable, "C:"));
    RunResult r = RunProgram(copy + " --gtest_filter=ModuleFolder.OfRunningExecutable");
    SetEnvironmentVariableA(kExpectedVariable, nullptr);
    DeleteFileA(copy.c_str());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u);
}

}  // namespace
