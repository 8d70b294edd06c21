#include "install/registration.h"

#include <windows.h>

#include <string>

#include "base/product.h"
#include "base/setup_state.h"
#include "base/version.h"
#include "framework/resource_language.h"
#include "framework/string_table.h"
#include "install/install_location.h"
#include "platform/format_text.h"
#include "platform/registry_access.h"
#include "resources/resource.h"

void RegisterProduct() {
    const std::string& dir = g_setup.installDir;
    const HKEY root = ProductRoot(g_setup.machineScope);
    bool written =
        WriteRegString(root, product::kProductKey, product::kAllUsersValue,
                       g_setup.allUsers ? product::kAllUsersYes : product::kAllUsersNo);
    written &= WriteRegString(root, product::kProductKey, product::kPathValue, dir);
    written &= WriteRegString(root, product::kProductKey, product::kLanguageValue, ResourceLanguageCode());
    written &= WriteRegString(root, product::kAppPathKey, nullptr,
                              dir + product::kMainExeSuffix);

    // Windows runs UninstallString as a command line, so a path with spaces
    // ("C:\Program Files\...") has to be quoted or it would start the wrong
    // program, or none.
    const std::string uninstaller = '"' + dir + product::kUninstallerSuffix + '"';
    const struct {
        const char* name;
        std::string data;
    } uninstallEntry[] = {
        {"Contact", "Support"},
        {"DisplayName", LoadEnglishString(IDS_PRODUCT_NAME)},
        {"DisplayVersion", DisplayVersionText(g_setup.version)},
        {"Publisher", product::kPublisher},
        {"UninstallString", uninstaller},
        {"URLInfoAbout", product::kWebSite},
    };
    // Each write is attempted even when an earlier one failed (no write
    // access to the root): the install goes on, but it isn't
    // complete. Without its entry the product can't be removed, and a
    // deployment tool that looks for the entry finds nothing: 1603.
    for (const auto& value : uninstallEntry)
        written &= WriteRegString(root, product::kUninstallKey, value.name, value.data);
    written &= WriteUninstallDetails();
    if (!written) g_setup.installFailed = true;
}

bool WriteUninstallDetails() {
    const std::string& dir = g_setup.installDir;
    const HKEY root = ProductRoot(g_setup.machineScope);
    SYSTEMTIME today;
    GetLocalTime(&today);
    const struct {
        const char* name;
        std::string data;
    } texts[] = {
        {"DisplayIcon", dir + product::kMainExeSuffix},
        {"InstallLocation", dir},
        {"InstallDate", platform::FormatText("%04u%02u%02u", today.wYear, today.wMonth, today.wDay)},
        // The switch that waits makes the command's end the removal's end;
        // "-quiet" never waits for a person, nor closes the running product.
        {"QuietUninstallString", '"' + dir + product::kUninstallerSuffix + "\" -quiet -wait"},
    };
    bool written = true;
    for (const auto& value : texts)
        written &= WriteRegString(root, product::kUninstallKey, value.name, value.data);

    // Kilobytes, rounded up; a size beyond a DWORD's range is capped.
    const unsigned long long kilobytes = (g_setup.placedBytes + 1023) / 1024;
    const struct {
        const char* name;
        DWORD data;
    } numbers[] = {
        {"EstimatedSize", kilobytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(kilobytes)},
        {"NoModify", 1},
        {"NoRepair", 1},
    };
    for (const auto& value : numbers)
        written &= WriteRegDword(root, product::kUninstallKey, value.name, value.data);
    return written;
}
