// The texts the wizard's frame shows, in the language the test's prefix
// speaks (TAVELON_LANGUAGE, a code of src/resources/lang/; English without
// it): English as the tests spell it out (expected.h), any other language
// as its resources have it, read from this test program's copy of them.
#pragma once
#include <windows.h>

#include <string>

namespace testing_support {

struct FrameTexts {
    std::string caption;
    std::string agreementCaption;
    std::string next;
    std::string cancel;
    std::string yes;
    std::string no;
    std::string finish;
};

// The prefix's language code, "en" without one.
std::string PrefixLanguageCode();

const FrameTexts& SpokenFrameTexts();

// The text of control id in the dialog template of that language; empty
// when it has none.
std::string TemplateItemText(UINT templateId, LANGID language, int id);

}  // namespace testing_support
