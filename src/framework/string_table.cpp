#include "framework/string_table.h"

#include "framework/resource_language.h"
#include "framework/win_app.h"
#include "platform/string_resource.h"
#include "platform/wide_text.h"

// Read from the resource itself rather than through LoadStringW
// (platform/string_resource.h): the window library would be loaded for it,
// and a silent install has no other use for that library until it makes
// the shortcuts. LoadStringW would also take the thread's language, not
// the run's.
std::string LoadStringIn(UINT id, LANGID language) {
    return platform::Narrow(platform::StringResourceIn(ResourceModule(), id, language));
}

std::string LoadResString(UINT id) {
    // A language file that lacks a string (one added to the program since
    // it was translated) shows it in English.
    std::string text = LoadStringIn(id, ResourceLanguage());
    if (text.empty() && ResourceLanguage() != platform::kEnglish) text = LoadStringIn(id, platform::kEnglish);
    return text;
}

std::string LoadEnglishString(UINT id) { return LoadStringIn(id, platform::kEnglish); }
