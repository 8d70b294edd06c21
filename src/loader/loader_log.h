// The loader's lines in the run log that "-log FILE" names, in the form
// setup.exe writes there: "yyyy-mm-dd hh:mm:ss.mmm [pid] text". The file is
// taken by the rules every program of this product keeps for its run log
// (platform/log_file.h: a plain disk file only, opened once, no link
// followed, no device); a log that can't be opened or written is passed
// over.
#pragma once
#include <string>

namespace loader {

// Opens the log at logPath (full; empty: none) for the rest of the run.
void StartLog(const std::wstring& logPath);

// Appends a line to the log started, if any.
void WriteLogLine(const std::wstring& text);

}  // namespace loader
