// Command lines for other processes. The C runtime splits a command line
// into arguments by its own rules: backslashes are literal except before a
// double quote, where each pair becomes one backslash and an odd one makes
// the quote literal. A path that ends with a backslash, quoted naively,
// therefore swallows its closing quote and every argument after it.
#pragma once
#include <string>

namespace platform {

// text as one argument that the C runtime (and CommandLineToArgvW) reads
// back unchanged: as it is when it holds no space, tab, line break or
// double quote and isn't empty; otherwise in double quotes, with every run
// of backslashes before a quote, and before the closing quote, doubled, and
// each quote inside escaped.
std::string QuoteArgument(const std::string& text);

}  // namespace platform
