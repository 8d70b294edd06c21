/*
 * Gathers the product's facts from a release folder and prints them as text. The display name
 * comes from the string table of setup.exe, both version texts from one read of the main program,
 * which passes its result through the global g_setup, and the rest from constants built into this
 * tool.
 */
#include "product_facts.h"

#include <windows.h>

#include "base/product.h"
#include "base/setup_state.h"
#include "base/version.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "resources/resource.h"
#include "platform/wide_text.h"

namespace reltool {

namespace {

// String id of the release's own setup.exe, read without running its code.
std::string LoadProgramString(const std::string& program, UINT id) {
    platform::Module module(LoadLibraryExW(platform::Wide(program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module) return std::string();
    // LoadStringW cuts a string after 255 characters and returns 0 for an id that isn't there, so
    // a missing string and a program that can't be loaded both end as empty text.
    wchar_t text[256] = {};
    const int length = LoadStringW(module.get(), id, text, 256);
    return length > 0 ? platform::Narrow(text, length) : std::string();
}

}  // namespace

bool ReadProductFacts(const std::string& releaseFolder, ProductFacts* facts, std::string* problem) {
    const std::string setup = platform::JoinPath(releaseFolder, "setup.exe");
    facts->displayName = LoadProgramString(setup, IDS_PRODUCT_NAME);
    if (facts->displayName.empty()) {
        *problem = "there is no product name in the string table of " + setup;
        return false;
    }
    // The registration writes the version that the install driver read.
    ReadFileVersion(platform::JoinPath(releaseFolder, product::kMainExe));
    // By now displayName is already set, so facts is partly filled when this fails.
    if (g_setup.version.major == 0) {
        *problem = "Tavlo6.exe in " + releaseFolder + " is missing or has no version of major number 1 or above";
        return false;
    }
    const VersionQuad& v = g_setup.version;
    facts->publisher = product::kPublisher;
    // In the key's line below, sizeof counts the parent's terminating null, which makes up for the
    // backslash: a parent of 10 characters skips 11.
    facts->displayVersion = DisplayVersionText(v);
    // The entry's key is its parent's path, a backslash and the key's own name.
    facts->uninstallKey = product::kUninstallKey + sizeof product::kUninstallParentKey;
    facts->webSite = product::kWebSite;
    facts->fileVersion = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.build) +
                         "." + std::to_string(v.revision);
    return true;
}

std::string FormatProductFacts(const ProductFacts& facts) {
    return "DisplayName: " + facts.displayName + "\nPublisher: " + facts.publisher +
           "\nDisplayVersion: " + facts.displayVersion + "\nUninstallKey: " + facts.uninstallKey +
           "\nWebSite: " + facts.webSite + "\nFileVersion: " + facts.fileVersion + "\n";
}

}  // namespace reltool
