// The loader's lines in the run log that "-log FILE" names, in the form
// setup.exe writes there: "yyyy-mm-dd hh:mm:ss.mmm [pid] text". Each line
// opens the file for appending and closes it again; a log that can't be
// written is passed over.
#pragma once
#include <string>

namespace loader {

void WriteLogLine(const std::wstring& logPath, const std::wstring& text);

}  // namespace loader
