// The loader's lines in the run log of -log FILE, in setup.exe's line
// format ("yyyy-mm-dd hh:mm:ss.mmm [pid] text"), appended before setup.exe
// appends its own.
#pragma once
#include <string>

namespace loader {

class LoaderLog {
public:
    // No log when path is empty; a relative path is taken from the current
    // folder now.
    explicit LoaderLog(const std::wstring& path);
    // Appends one line (text in UTF-8); a log that can't be written is
    // passed over.
    void Write(const std::string& text) const;

private:
    std::wstring m_path;
};

}  // namespace loader
