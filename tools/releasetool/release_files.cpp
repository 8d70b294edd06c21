/*
 * Checks the files a release needs beside its manifest entries and adds what it finds to the
 * report. A missing setup.exe, a missing manifest or a main program without a usable version is an
 * error; a differing uninstaller or a missing agreement is a warning. The checks don't depend on
 * each other, so one run reports every problem.
 */
#include "release_files.h"

#include <cstdio>
#include <vector>

#include "base/product.h"
#include "base/setup_state.h"
#include "base/version.h"
#include "log/install_log.h"
#include "platform/paths.h"

namespace reltool {

namespace {

// The whole file, or false when it can't be read.
bool ReadWholeFile(const std::string& path, std::vector<char>* contents) {
    LogFile file = OpenStdFile(path, L"rb");
    if (!file) return false;
    contents->clear();
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file.get())) > 0)
        contents->insert(contents->end(), buffer, buffer + n);
    // fread returns 0 both at the end and on a failure; only ferror tells a complete file from one
    // cut short.
    return ferror(file.get()) == 0;
}

}  // namespace

void CheckReleaseFiles(const std::string& releaseFolder, ReleaseReport* report) {
    auto error = [report](const std::string& text) { report->findings.push_back({0, true, text}); };
    auto warning = [report](const std::string& text) { report->findings.push_back({0, false, text}); };
    auto path = [&releaseFolder](const char* name) { return platform::JoinPath(releaseFolder, name); };
    const char* const uninstaller = product::kUninstallerSuffix + 1;

    if (!platform::PathExists(path("setup.exe"))) error("there is no setup.exe in the release folder");
    if (!platform::PathExists(path(product::kLogName)))
        error("there is no install manifest TavUnInst.log in the release folder: setup stops with its "
              "damaged-setup message");

    // The install driver's own test: the version as it reads it.
    ReadFileVersion(path(product::kMainExe));
    // ReadFileVersion leaves its result in the global g_setup, so this test must directly follow
    // the call.
    if (g_setup.version.major == 0)
        error("Tavlo6.exe in the release folder is missing or has no version of major number 1 or "
              "above: setup stops with its damaged-setup message");

    std::vector<char> setup, copy;
    // Compared only when both files can be read; a missing uninstaller gives no warning here.
    if (ReadWholeFile(path("setup.exe"), &setup) && ReadWholeFile(path(uninstaller), &copy) && setup != copy)
        warning("TavUnInst.exe is not a copy of setup.exe: the uninstaller placed from this release "
                "is another build of the program");

    if (!platform::PathExists(path(product::kAgreementFile)))
        warning("there is no agreement.txt beside setup.exe: the wizard's agreement page shows an "
                "empty text");
}

}  // namespace reltool
