// How the release check's findings name files, lines and paths.
#pragma once
#include <string>

#include "platform/paths.h"
#include "resolved_path.h"

namespace reltool {

// A name as messages show it: quoted, and a very long one cut short.
inline std::string Quoted(const std::string& text) {
    constexpr size_t kLongest = 64;
    if (text.size() <= kLongest) return "\"" + text + "\"";
    return "\"" + text.substr(0, kLongest - 4) + "...\"";
}

inline std::string LineRef(int line) { return "line " + std::to_string(line); }

// A key under which one file or folder is known however its path is spelt.
inline std::string PathKey(const std::string& path) { return platform::LowerAscii(ResolvedPath(path)); }

}  // namespace reltool
