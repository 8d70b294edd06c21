#include "install/registration.h"

#include <windows.h>

#include <string>

#include "base/product.h"
#include "base/setup_state.h"
#include "base/version.h"
#include "framework/string_table.h"
#include "platform/registry_access.h"
#include "resources/resource.h"

void RegisterProduct() {
    const std::string& dir = g_setup.installDir;
    WriteRegString(HKEY_LOCAL_MACHINE, product::kProductKey, product::kAllUsersValue,
                   g_setup.allUsers ? product::kAllUsersYes : product::kAllUsersNo);
    WriteRegString(HKEY_LOCAL_MACHINE, product::kProductKey, product::kPathValue, dir);
    WriteRegString(HKEY_LOCAL_MACHINE, product::kAppPathKey, nullptr, dir + product::kMainExeSuffix);

    // Windows runs UninstallString as a command line, so a path with spaces
    // ("C:\Program Files\...") has to be quoted or it would start the wrong
    // program, or none.
    const std::string uninstaller = '"' + dir + product::kUninstallerSuffix + '"';
    const struct {
        const char* name;
        std::string data;
    } uninstallEntry[] = {
        {"Contact", "Support"},
        {"DisplayName", LoadResString(IDS_PRODUCT_NAME)},
        {"DisplayVersion", DisplayVersionText(g_setup.version)},
        {"Publisher", product::kPublisher},
        {"UninstallString", uninstaller},
        {"URLInfoAbout", product::kWebSite},
    };
    // Each write is attempted even when an earlier one failed (no write
    // access to HKEY_LOCAL_MACHINE): the install goes on regardless.
    for (const auto& value : uninstallEntry)
        WriteRegString(HKEY_LOCAL_MACHINE, product::kUninstallKey, value.name, value.data);
}
