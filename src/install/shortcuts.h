// Shortcut files made through the shell's link object and recorded in the
// install log.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Saves a link at linkPath (an existing one is replaced, unless it already
// says all this, by its file (LinkFileSays) or else as the shell reads it
// (LinkSettingsMatch); then its file is left untouched) to
// target, with a leading and a trailing double quote dropped, an empty
// description, and workingFolder when not null (stored literally). On
// success appends "Shell Link: " + linkPath to g_setup.installDir +
// "\TavUnInst.log", unless a LinksLoggedAlready names it (an
// entry that can't be written sets g_setup.installFailed); a link that
// isn't saved leaves no entry and shows nothing. A SetPath or
// SetDescription failure shows a message box (none when silent) and the
// link is still saved. With "-quiet" every such failure, and a link not
// made or not saved, sets g_setup.installFailed instead of showing anything.
// Returns the HRESULT that decided the outcome. Skips (E_INVALIDARG, nothing
// logged) a target over 511 or a link path over 259 characters. COM is
// initialised at the first call that needs the shell and stays so.
HRESULT CreateShellLink(const std::string& target, const std::string& linkPath,
                        const char* workingFolder);

// The four program group shortcuts, in their order: main program, help,
// read-me, uninstaller; names from the string table, targets in
// g_setup.installDir, "%APPDATA%" as working folder of the main program only.
// Each as CreateShellLink makes it; of those that need the shell, all but
// the first are saved at the same time on threads of their own, each in an
// apartment of its own, and all four are logged in their order once every
// one is done.
void CreateGroupShortcuts(const std::string& groupFolder);

// The main-program shortcut "Tavelon 6.lnk" in folder (desktop or startup),
// working folder "%APPDATA%".
void CreateMainProgramShortcut(const std::string& folder);

// Whether each shortcut that CreateGroupShortcuts(groupFolder) (none for an
// empty one) and CreateMainProgramShortcut in each of mainFolders would make
// is there already, as they would make it, by its file alone
// (LinkFileSays): then none of them needs the shell.
bool ShortcutsAlreadyMade(const std::string& groupFolder, const std::vector<std::string>& mainFolders);

// The paths of the four group shortcuts in groupFolder, in their order.
std::vector<std::string> GroupShortcutPaths(const std::string& groupFolder);

// The path of the main-program shortcut in folder.
std::string MainProgramShortcutPath(const std::string& folder);

// While one lives, CreateShellLink logs none of the links given (paths as
// the functions above make them): the install log names them already.
class LinksLoggedAlready {
public:
    explicit LinksLoggedAlready(const std::vector<std::string>& links);
    ~LinksLoggedAlready();
    LinksLoggedAlready(const LinksLoggedAlready&) = delete;
    LinksLoggedAlready& operator=(const LinksLoggedAlready&) = delete;
};
