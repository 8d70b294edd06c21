// The process's environment, read through the wide calls: the ANSI ones
// (and the C library's getenv) lose every character outside the code page.
#pragma once
#include <string>

namespace platform {

// The variable's value in UTF-8; empty when it isn't set.
std::string EnvironmentValue(const char* name);

}  // namespace platform
