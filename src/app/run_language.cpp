#include "app/run_language.h"

#include <windows.h>

#include "base/product.h"
#include "base/setup_state.h"
#include "framework/resource_language.h"
#include "install/install_location.h"
#include "platform/registry_access.h"
#include "platform/run_log.h"

void ChooseRunLanguage(const std::string& requested, bool fromInstallation) {
    const std::vector<platform::Language> available = ResourceLanguages();
    const LANGID windows = GetUserDefaultUILanguage();
    platform::LanguageChoice choice = platform::ChooseLanguage(available, requested, windows);
    const char* why = "-lang";
    if (choice.unknownCode) {
        runlog::Writef("-lang \"%s\" names no language of this program: English", requested.c_str());
    } else if (requested.empty()) {
        why = "Windows' user interface language";
        const std::string stored =
            fromInstallation ? ReadRegString(ProductRoot(g_setup.machineScope), product::kProductKey,
                                             product::kLanguageValue)
                             : std::string();
        const platform::LanguageChoice installed =
            stored.empty() ? choice : platform::ChooseLanguage(available, stored, windows);
        if (!stored.empty() && !installed.unknownCode) {
            choice = installed;
            why = "the installation's";
        }
    }
    SetResourceLanguage(choice);
    runlog::Writef("language: %s (0x%04x; %s; Windows' user interface language 0x%04x)", choice.code.c_str(),
                   choice.id, why, windows);
    // Mirrored as a whole: each top-level window (the wizard, the progress
    // window, the message boxes) and the children that inherit its layout,
    // so that the picture, the buttons and every text's place read from
    // the right.
    if (ResourceLanguageIsRightToLeft()) SetProcessDefaultLayout(LAYOUT_RTL);
}
