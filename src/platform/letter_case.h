// Letter case of every script, through the system's tables. Apart from the
// text conversions: it needs user32, which a program that must load that
// library late (or not at all) doesn't import for text alone.
#pragma once
#include <string>

namespace platform {

// text in lower case, as the system lowers letters of every script.
std::string LowerText(const std::string& text);

}  // namespace platform
