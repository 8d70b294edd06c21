#include "release_files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/product.h"
#include "base/setup_state.h"
#include "base/version.h"
#include "framework/resource_language.h"
#include "framework/win_app.h"
#include "log/install_log.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/wide_text.h"

namespace reltool {

namespace {

// The whole file, or false when it can't be read.
bool ReadWholeFile(const std::string& path, std::vector<char>* contents) {
    LogFile file = OpenStdFile(path, L"rb");
    if (!file) return false;
    contents->clear();
    char buffer[65536];
    size_t n;
    // fread returns 0 both at the end and on a failure, so ferror decides afterwards. An empty
    // file counts as read, with empty contents.
    while ((n = fread(buffer, 1, sizeof buffer, file.get())) > 0)
        contents->insert(contents->end(), buffer, buffer + n);
    return ferror(file.get()) == 0;
}

// The codes of the languages setup.exe speaks; empty when it can't be read.
std::vector<std::string> SetupLanguages(const std::string& setup) {
    std::vector<std::string> codes;
    // Loaded as data only: the resources can be read without running any code of setup.exe.
    platform::Module module(LoadLibraryExW(platform::Wide(setup).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module) return codes;
    const HINSTANCE before = ResourceModule();
    SetResourceModule(module.get());
    for (const platform::Language& l : ResourceLanguages()) codes.push_back(l.code);
    // The earlier module must be back in place before this function returns and its own handle to
    // setup.exe goes away, or later resource lookups would use an unloaded module.
    SetResourceModule(before);
    return codes;
}

// A language's own agreements beside setup.exe ("agreement.de.txt"): each
// must name a language setup.exe speaks, or no one ever sees it.
void CheckLanguageAgreements(const std::string& releaseFolder, ReleaseReport* report) {
    const std::string pattern = std::string(product::kAgreementStem) + ".*" + product::kAgreementExtension;
    WIN32_FIND_DATAW found;
    platform::FindHandle search(FindFirstFileW(platform::Wide(platform::JoinPath(releaseFolder, pattern)).c_str(), &found));
    // Without such agreements there is nothing to compare, and setup.exe needn't be loaded.
    if (!search) return;
    const std::vector<std::string> codes = SetupLanguages(platform::JoinPath(releaseFolder, "setup.exe"));
    std::string spoken;
    for (const std::string& code : codes) spoken += (spoken.empty() ? "" : ", ") + code;
    // The 1 is for the dot after the stem. In "agreement.de.txt" the stem takes 10 characters and
    // the extension 4, so the code is the 2 characters from position 10, "de".
    const size_t stem = strlen(product::kAgreementStem) + 1;
    const size_t extension = strlen(product::kAgreementExtension);
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::string name = platform::Narrow(found.cFileName);
        // A name with no room for a code is skipped; without this the unsigned length passed to
        // substr could wrap around.
        if (name.size() <= stem + extension) continue;
        const std::string code = name.substr(stem, name.size() - stem - extension);
        bool known = false;
        for (const std::string& c : codes) known = known || platform::EqualsNoCase(c, code);
        if (!known)
            report->findings.push_back({0, false, name + " names no language setup.exe speaks (" + spoken +
                                                      "): no one sees it"});
    } while (FindNextFileW(search.get(), &found));
}

}  // namespace

void CheckReleaseFiles(const std::string& releaseFolder, ReleaseReport* report) {
    auto error = [report](const std::string& text) { report->findings.push_back({0, true, text}); };
    auto warning = [report](const std::string& text) { report->findings.push_back({0, false, text}); };
    auto path = [&releaseFolder](const char* name) { return platform::JoinPath(releaseFolder, name); };
    // Skips the suffix's first character, which leaves the bare file name to join to the folder.
    const char* const uninstaller = product::kUninstallerSuffix + 1;

    if (!platform::PathExists(path("setup.exe"))) error("there is no setup.exe in the release folder");
    if (!platform::PathExists(path(product::kLogName)))
        error("there is no install manifest TavUnInst.log in the release folder: setup stops with its "
              "damaged-setup message");

    // The install driver's own test: the version as it reads it.
    ReadFileVersion(path(product::kMainExe));
    // ReadFileVersion leaves its result in g_setup, so the call must come first. A version 0.9
    // fails here just as a missing file does; 1.0 passes.
    if (g_setup.version.major == 0)
        error("Tavlo6.exe in the release folder is missing or has no version of major number 1 or "
              "above: setup stops with its damaged-setup message");

    std::vector<char> setup, copy;
    // Compares byte for byte, and only if both files can be read; a missing TavUnInst.exe gives no
    // finding here.
    if (ReadWholeFile(path("setup.exe"), &setup) && ReadWholeFile(path(uninstaller), &copy) && setup != copy)
        warning("TavUnInst.exe is not a copy of setup.exe: the uninstaller placed from this release "
                "is another build of the program");

    if (!platform::PathExists(path(product::kAgreementFile)))
        warning("there is no agreement.txt beside setup.exe: the wizard's agreement page shows an "
                "empty text");
    CheckLanguageAgreements(releaseFolder, report);
}

}  // namespace reltool
