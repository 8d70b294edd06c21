// Arguments quoted for another process's command line, read back as the
// C runtime and CommandLineToArgvW split it.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/argument_quoting.h"
#include "platform/wide_text.h"

namespace {

// The arguments after a leading program name, as Windows splits them.
std::vector<std::string> SplitBack(const std::string& arguments) {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(platform::Wide("prog.exe " + arguments).c_str(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(platform::Narrow(argv[i]));
    LocalFree(argv);
    return args;
}

TEST(QuoteArgument, ReadsBackUnchangedAndLeavesTheNextArgumentWhole) {
    const struct {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"C:\\logs\\run.log", "C:\\logs\\run.log"},  // nothing to quote
        {"C:\\Deploy Logs\\run.log", "\"C:\\Deploy Logs\\run.log\""},
        // A folder with its trailing backslash: doubled before the closing quote.
        {"C:\\Deploy Logs\\", "\"C:\\Deploy Logs\\\\\""},
        {"C:\\Deploy Logs\\\\", "\"C:\\Deploy Logs\\\\\\\\\""},
        {"C:\\logs\\", "C:\\logs\\"},  // unquoted, the backslash stays single
        {"", "\"\""},
        {"a\"b", "\"a\\\"b\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},  // backslashes before a quote doubled, the quote escaped
        {"tab\there", "\"tab\there\""},
        {"\\\\server\\share dir\\", "\"\\\\server\\share dir\\\\\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::QuoteArgument(c.text), c.quoted);
        EXPECT_EQ(SplitBack(platform::QuoteArgument(c.text) + " -waiter 12"),
                  (std::vector<std::string>{c.text, "-waiter", "12"}));
    }
}

}  // namespace
