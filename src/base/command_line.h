// The start-up routine's reading of its argument vector. args[0] is the
// program path; switches are single arguments.
#pragma once
#include <string>
#include <vector>

using ArgList = std::vector<std::string>;

// "-s" (any case) at any position from 1 on.
bool ScanSilent(const ArgList& args);

// "-passive" (any case) at any position from 1 on: the installer runs as
// with "-s", showing only a window with its progress.
bool ScanPassive(const ArgList& args);

// "-quiet" (any case) at any position from 1 on: a run that never waits for
// a person. Silent as with "-s", no window and no message box at all (with
// "-passive" the progress window alone), each question answered with what
// loses nothing.
bool ScanQuiet(const ArgList& args);

// "-currentuser" (any case) at any position from 1 on: install for the
// person alone, into their own folders and registry.
bool ScanCurrentUser(const ArgList& args);

// "-allusers" (any case) at any position from 1 on.
bool ScanAllUsers(const ArgList& args);

// The person's own run after "-elevated" (a run started with administrator
// rights on its behalf, which it waits for): its process id; 0 when there
// is none or it isn't a number.
unsigned long ElevatedForProcessId(const ArgList& args);

// The argument after the first occurrence of name (any case) from position
// 1 on; false when there is none or name is the last argument.
bool SwitchValue(const ArgList& args, const char* name, std::string* value);

// "-delself" (exact case) at position 1 with the uninstaller's path at 2.
bool IsSelfDeleteMode(const ArgList& args);

// "-install" (any case) at position 1, else "setup.exe" anywhere in the
// lower-cased program path.
bool IsInstallerRole(const ArgList& args, const std::string& modulePath);

// "-s" or "/s" (any case) at any position from 2 on: close running
// instances without asking.
bool QuietCloseRequested(const ArgList& args);

// The uninstaller path's drive and folder, joined as _splitpath splits them:
// everything up to and including the last "\" or "/", or the drive ("C:")
// alone when there is no separator; empty for a bare file name. Paths of
// any length.
std::string InstallFolderOf(const std::string& uninstallerPath);

// "-log" (any case) takes the next argument as the run log's file. Every
// "-log" pair is invisible to the other switches: a log named "-s" doesn't
// make the run silent, and "-install" or "-delself" after a leading pair
// still counts as first.

// The argument after the first "-log" from position 1 on; empty when there
// is none (a "-log" at the very end names no file).
std::string LogFileArgument(const ArgList& args);

// args without any "-log" and the argument after it.
ArgList WithoutLogSwitch(const ArgList& args);

// "-lang" (any case) takes the next argument as the code of the language
// the program speaks ("de", "pt-BR"). Like "-log", each pair is invisible
// to the other switches.

// The argument after the first "-lang" from position 1 on; empty when there
// is none.
std::string LanguageArgument(const ArgList& args);

// args without any "-lang" and the argument after it.
ArgList WithoutLanguageSwitch(const ArgList& args);

// "-wait" (any case) at any position from 1 on: the uninstaller waits for
// its temporary copy to finish the removal.
bool WaitRequested(const ArgList& args);

// The uninstaller's process id after "-waiter" (the temporary copy of an
// uninstaller that waits for it); 0 when there is none or it isn't a number.
unsigned long WaiterProcessId(const ArgList& args);

// The two handle values that follow the uninstaller's process id after
// "-waiter" ("-waiter PID DONE FAILED"); false when either is missing or no
// number.
bool WaiterEvents(const ArgList& args, unsigned long* done, unsigned long* failed);

// The third handle value after the process id ("-waiter PID DONE FAILED
// RESTART"): the event of a removal finished by the next start of Windows;
// 0 when there is none or it isn't a number.
unsigned long WaiterRestartEvent(const ArgList& args);

// A command line split into arguments by the C run-time library's rules, in
// UTF-8: the program path (argument 0) runs to the closing quote when it
// starts with one, else to the first space or tab; after it, arguments are
// parted by spaces and tabs outside quotes, 2n backslashes before a quote
// give n backslashes and the quote opens or closes a quoted part, 2n + 1
// give n backslashes and a quote, "" inside a quoted part gives a quote,
// and other backslashes stay as they are.
ArgList SplitCommandLine(const std::string& line);

// The process's own arguments, from its UTF-16 command line split by
// SplitCommandLine, without the "-log" and "-lang" pairs.
ArgList ProcessArgs();

// All of the process's own arguments, the "-log" and "-lang" pairs included.
ArgList AllProcessArgs();
