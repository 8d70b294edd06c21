/*
 * Each test starts without sfxname, since a null value deletes the variable, and with a fresh
 * release copy; Tavlo6.exe is killed afterwards.
 */
#include "release_copy_test.h"

#include <windows.h>

#include "browser.h"
#include "installation.h"
#include "instance_helpers.h"
#include "sandbox.h"

namespace testing_support {

void ReleaseCopyTest::SetUp() {
    InstallBrowserStandIn();
    SetEnvironmentVariableA("sfxname", nullptr);
    source = CopyRelease("C:\\src");
    dir = DefaultInstallDir();
}

void ReleaseCopyTest::TearDown() { KillProcesses("Tavlo6.exe"); }

}  // namespace testing_support
