// Path text helpers.
#include <gtest/gtest.h>

#include "platform/paths.h"

namespace {

TEST(ParentFolder, DropsOneTrailingBackslashThenTheLastPart) {
    struct Case {
        const char* path;  // null: no path at all
        const char* parent;
    } const cases[] = {
        {nullptr, ""},
        {"", ""},
        {"C:\\A\\B\\file.txt", "C:\\A\\B"},
        {"C:\\A\\B\\", "C:\\A"},
        {"C:\\A\\B", "C:\\A"},
        {"C:\\A", "C:"},
        {"C:\\", ""},            // C: holds no backslash
        {"\\file", ""},          // the last backslash is the first character
        {"file.txt", ""},
        {"C:\\A\\\\", "C:\\A"},  // only one trailing backslash is dropped
        {"C:/A/B", ""},          // slashes don't separate here
        {"\\\\server\\share\\x.lnk", "\\\\server\\share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
        EXPECT_EQ(platform::ParentFolder(c.path), c.parent);
    }
}

TEST(JoinPath, BackslashUnlessTheFolderEndsWithASeparator) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    } const cases[] = {
        {"C:\\P", "Tavlo6.exe", "C:\\P\\Tavlo6.exe"},
        {"C:\\P\\", "Tavlo6.exe", "C:\\P\\Tavlo6.exe"},
        {"C:\\P/", "Tavlo6.exe", "C:\\P/Tavlo6.exe"},
        {"", "Tavlo6.exe", "\\Tavlo6.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joined);
        EXPECT_EQ(platform::JoinPath(c.folder, c.name), c.joined);
    }
}

}  // namespace
