// What the end-to-end tests need to run the real setup program of the sample
// release and look at what it leaves.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "platform/handles.h"
#include "process_runner.h"

namespace testing_support {

// A copy of the sample release in a source folder of the test's prefix,
// optionally with the stand-in product of another version ("6.0.2.0",
// "none", ...) in place of the release's Tavlo6.exe.
std::string CopyRelease(const std::string& folder, const std::string& productVariant = "");

// Runs folder\setup.exe with args (after the program path).
RunResult RunSetup(const std::string& sourceFolder, const std::string& args,
                   std::vector<int> answers = {}, DWORD settleMs = 0);

// The default install folder of a fresh install for all users in this
// prefix (a silent run's).
std::string DefaultInstallDir();

// The default install folder of a fresh install of the person's own (the
// wizard's default mode): the local application data folder's "Programs"
// (Wine knows no FOLDERID_UserProgramFiles) with "\Tavelon 6".
std::string PersonsDefaultInstallDir();

// A Shell Folders value of the 32-bit view: HKLM "Common ..." or HKCU.
std::string ShellFolder(const char* valueName);

struct LinkInfo {
    bool loaded = false;
    std::string target;
    // The target as the shell follows the link: the path of its item list.
    // (Wine's links keep the path GetPath gives only in the ANSI code page.)
    std::string shellTarget;
    std::string workingFolder;
    std::string arguments;
    std::string description;
    std::string icon;  // path and index
    int showCommand = 0;
    // Everything but the file times a link keeps of its target's folders.
    bool operator==(const LinkInfo& o) const {
        return loaded == o.loaded && target == o.target && workingFolder == o.workingFolder &&
               arguments == o.arguments && description == o.description && icon == o.icon &&
               showCommand == o.showCommand;
    }
};
// Loads a shortcut file through the shell's link object.
LinkInfo ReadLink(const std::string& linkPath);

// A new shell link object and its file interface, COM started for the
// thread first; false when either can't be had.
bool NewShellLink(platform::ComPtr<IShellLinkW>* link, platform::ComPtr<IPersistFile>* file);

// The fixed file version of a file as "a.b.c.d", or "" without one.
std::string FileVersion(const std::string& path);

// Ends every process whose image is named exeName (case-insensitive).
void KillProcesses(const char* exeName);

// The runs of the program that wrote to the run log at path: what each
// logged after "command line: ", in the log's order.
std::vector<std::string> LoggedRuns(const std::string& log);

}  // namespace testing_support
