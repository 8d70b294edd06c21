// The program group of an existing installation, read back from the
// "Shell Link: " entries of its install log.
#pragma once
#include <string>

// The group that one log line gives, or false when the line doesn't count:
// it must be a "Shell Link: " entry whose path, resolved ("..", "/" and
// doubled separators), lies below programsLower (lower case, ending with a
// backslash) and must not contain startupLower anywhere (an empty startup
// folder is contained in every line, so then nothing counts). The group is
// taken from the resolved path.
bool GroupFromLogLine(const char* line, const std::string& programsLower,
                      const std::string& startupLower, std::string* group);

// Sets g_setup.groupName from the last counting line of the install log
// (or of "install.log" when the install log can't be opened); keeps the
// current group when neither opens or no line counts.
void RecoverGroupName();
