#include "install/shortcuts.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <algorithm>

#include "base/product.h"
#include "base/setup_state.h"
#include "install/link_file.h"
#include "install/link_settings.h"
#include "framework/message_box.h"
#include "framework/string_table.h"
#include "log/install_log.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/run_log.h"
#include "resources/resource.h"
#include "platform/wide_text.h"

namespace {

// COM is initialised at the first shortcut that needs the shell and never
// uninitialised: every later shortcut is made on the same thread, and the
// shell calls after the install expect the apartment to be there.
bool g_comInitialised = false;

// Links whose "Shell Link: " entries the install log holds already.
std::vector<std::string> g_loggedAlready;

// A longer target is skipped rather than cut: a cut path would name another
// file, and the shortcut would be logged as if it were right.
constexpr size_t kMaxTargetChars = 511;

constexpr const char kMainWorkingFolder[] = "%APPDATA%";

// The group's shortcuts, in the order of GroupShortcutPaths.
const struct {
    const char* targetSuffix;
    const char* workingFolder;  // null: none
} kGroupLinks[] = {{product::kMainExeSuffix, kMainWorkingFolder},
                   {product::kHelpSuffix, nullptr},
                   {product::kReadmeSuffix, nullptr},
                   {product::kUninstallerSuffix, nullptr}};

// A quoted target becomes a plain path; a lone leading quote goes as well.
std::string WithoutQuotes(const std::string& target) {
    std::string path = target;
    if (!path.empty() && path.front() == '"') path.erase(0, 1);
    if (!path.empty() && path.back() == '"') path.pop_back();
    return path;
}

std::string LinkPath(const std::string& folder, UINT nameId) {
    return folder + "\\" + LoadEnglishString(nameId) + ".lnk";
}

std::string InstalledFile(const char* suffix) { return g_setup.installDir + suffix; }

// A quiet run shows nothing, so a shortcut it couldn't make shows in its
// exit code instead: the install goes on and ends as failed.
void QuietShortcutFailure() {
    if (g_setup.quiet) g_setup.installFailed = true;
}

// Whether the file at linkPath already is the link to target (quotes
// dropped) with workingFolder (null: none) that the program would save, by
// its bytes alone (LinkFileSays).
bool LinkFileIsAsMade(const std::string& target, const std::string& linkPath, const char* workingFolder) {
    return LinkFileSays(platform::Wide(linkPath), platform::Wide(WithoutQuotes(target)),
                        workingFolder != nullptr ? platform::Wide(workingFolder) : std::wstring());
}

// The link through the shell's link object: saved, or left when the shell
// reads the file at its path as saying the same. COM is initialised on the
// calling thread.
HRESULT SaveShellLink(const std::string& target, const std::wstring& wideLinkPath,
                      const std::string& linkPath, const char* workingFolder) {
    platform::ComPtr<IShellLinkW> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  link.receive());
    platform::ComPtr<IPersistFile> file;
    if (SUCCEEDED(hr)) hr = link->QueryInterface(IID_IPersistFile, file.receive());
    if (FAILED(hr)) {
        runlog::Writef("shortcut NOT made: %s (the shell's link object, error 0x%08lX)", linkPath.c_str(),
                       static_cast<unsigned long>(hr));
        QuietShortcutFailure();
        return hr;
    }

    // SetPath gives S_FALSE for a target that doesn't exist yet; only a real
    // failure is worth the user's attention.
    // No box stops a silent or passive run: nobody is there to answer it.
    if (FAILED(link->SetPath(platform::Wide(WithoutQuotes(target)).c_str()))) {
        runlog::Writef("shortcut target NOT set: %s", target.c_str());
        if (!g_setup.silent) AppMessageBox("SetPath failed!", MB_OK);
        QuietShortcutFailure();
    }
    if (FAILED(link->SetDescription(L""))) {
        runlog::Writef("shortcut description NOT set: %s", linkPath.c_str());
        if (!g_setup.silent) AppMessageBox("SetDescription failed!", MB_OK);
        QuietShortcutFailure();
    }

    if (workingFolder != nullptr) link->SetWorkingDirectory(platform::Wide(workingFolder).c_str());

    if (LinkSettingsMatch(link.get(), wideLinkPath.c_str())) {
        runlog::Writef("shortcut kept, as it already is: %s", linkPath.c_str());
        return S_OK;
    }
    if (SUCCEEDED(hr = file->Save(wideLinkPath.c_str(), TRUE))) {
        runlog::Writef("shortcut saved: %s", linkPath.c_str());
    } else {
        runlog::Writef("shortcut NOT saved: %s (error 0x%08lX)", linkPath.c_str(),
                       static_cast<unsigned long>(hr));
        QuietShortcutFailure();
    }
    return hr;
}

// Whether the link needs the shell to be saved; one that doesn't is either
// too long (logged, E_INVALIDARG in *made) or already as it would be made
// (logged as kept, S_OK in *made).
bool NeedsShell(const std::string& target, const std::string& linkPath, const char* workingFolder,
                HRESULT* made) {
    if (platform::Utf16Length(target) > kMaxTargetChars || !platform::FitsPathBuffer(linkPath)) {
        runlog::Writef("shortcut NOT made: %s (its target or its path is too long)", linkPath.c_str());
        QuietShortcutFailure();
        *made = E_INVALIDARG;
        return false;
    }

    // A link that already says all this is left as it is: saving it again
    // would change nothing its person sees (under Wine each save also
    // starts the menu builder, a process of its own). Its file is read
    // first; only what that reading doesn't follow takes the shell.
    if (LinkFileIsAsMade(target, linkPath, workingFolder)) {
        runlog::Writef("shortcut kept, as it already is: %s", linkPath.c_str());
        *made = S_OK;
        return false;
    }
    return true;
}

// The link saved through the shell on this thread, in the apartment that
// the process's shortcuts share.
HRESULT SaveShellLinkHere(const std::string& target, const std::string& linkPath, const char* workingFolder) {
    if (!g_comInitialised) {
        CoInitialize(nullptr);
        g_comInitialised = true;
    }
    return SaveShellLink(target, platform::Wide(linkPath), linkPath, workingFolder);
}

// The link saved or left as it is (CreateShellLink), nothing logged.
HRESULT MakeShellLink(const std::string& target, const std::string& linkPath, const char* workingFolder) {
    HRESULT made = S_OK;
    if (!NeedsShell(target, linkPath, workingFolder, &made)) return made;
    return SaveShellLinkHere(target, linkPath, workingFolder);
}

// Only a saved link is logged: the uninstaller deletes exactly what the
// log names, and a missing folder must not leave an entry behind.
void LogShellLink(HRESULT made, const std::string& linkPath) {
    const bool logged =
        std::find(g_loggedAlready.begin(), g_loggedAlready.end(), linkPath) != g_loggedAlready.end();
    if (SUCCEEDED(made) && !logged &&
        !AppendLogLine(InstalledFile(product::kLogSuffix), logentry::kShellLink + linkPath))
        g_setup.installFailed = true;  // the removal won't know of this link
}

// One of the group's links, saved on a thread of its own.
struct LinkSave {
    std::string target;
    std::string linkPath;
    const char* workingFolder;
    HRESULT made;
};

DWORD WINAPI SaveOnItsThread(void* parameter) {
    LinkSave& save = *static_cast<LinkSave*>(parameter);
    // The shell's link object lives in an apartment of this thread's own.
    const HRESULT com = CoInitialize(nullptr);
    save.made = SaveShellLink(save.target, platform::Wide(save.linkPath), save.linkPath, save.workingFolder);
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

}  // namespace

HRESULT CreateShellLink(const std::string& target, const std::string& linkPath,
                        const char* workingFolder) {
    const HRESULT made = MakeShellLink(target, linkPath, workingFolder);
    LogShellLink(made, linkPath);
    return made;
}

void CreateGroupShortcuts(const std::string& groupFolder) {
    const std::vector<std::string> links = GroupShortcutPaths(groupFolder);
    std::vector<LinkSave> saves;
    for (size_t i = 0; i < links.size(); ++i)
        saves.push_back({InstalledFile(kGroupLinks[i].targetSuffix), links[i], kGroupLinks[i].workingFolder, E_FAIL});
    // Under Wine every save waits for the menu builder, a process it starts
    // for the link (about 10 ms): of the links that need the shell, those
    // after the first are saved on threads of their own meanwhile, the
    // first on this thread, as is one whose thread can't start. Logged in
    // order. A run with a run log, or one that may show a message box about
    // a failing shell, saves them one after another, so that its lines and
    // boxes come in the links' order.
    const bool sideBySide = g_setup.silent && !runlog::Active();
    std::vector<platform::KernelHandle> threads(saves.size());
    std::vector<bool> needsShell(saves.size());
    bool first = true;
    for (size_t i = 0; i < saves.size(); ++i) {
        LinkSave& save = saves[i];
        needsShell[i] = NeedsShell(save.target, save.linkPath, save.workingFolder, &save.made);
        if (needsShell[i] && !first && sideBySide) threads[i].reset(CreateThread(nullptr, 0, SaveOnItsThread, &save, 0, nullptr));
        if (needsShell[i]) first = false;
    }
    for (size_t i = 0; i < saves.size(); ++i) {
        if (threads[i])
            WaitForSingleObject(threads[i].get(), INFINITE);
        else if (needsShell[i])
            saves[i].made = SaveShellLinkHere(saves[i].target, saves[i].linkPath, saves[i].workingFolder);
    }
    for (const LinkSave& save : saves) LogShellLink(save.made, save.linkPath);
}

void CreateMainProgramShortcut(const std::string& folder) {
    CreateShellLink(InstalledFile(product::kMainExeSuffix), MainProgramShortcutPath(folder),
                    kMainWorkingFolder);
}

bool ShortcutsAlreadyMade(const std::string& groupFolder, const std::vector<std::string>& mainFolders) {
    if (!groupFolder.empty()) {
        const std::vector<std::string> links = GroupShortcutPaths(groupFolder);
        for (size_t i = 0; i < links.size(); ++i)
            if (!LinkFileIsAsMade(InstalledFile(kGroupLinks[i].targetSuffix), links[i], kGroupLinks[i].workingFolder))
                return false;
    }
    for (const std::string& folder : mainFolders)
        if (!LinkFileIsAsMade(InstalledFile(product::kMainExeSuffix), MainProgramShortcutPath(folder),
                              kMainWorkingFolder))
            return false;
    return true;
}

std::vector<std::string> GroupShortcutPaths(const std::string& groupFolder) {
    return {LinkPath(groupFolder, IDS_PRODUCT_NAME), LinkPath(groupFolder, IDS_HELP_LINK),
            LinkPath(groupFolder, IDS_README_LINK), LinkPath(groupFolder, IDS_UNINSTALL_LINK)};
}

std::string MainProgramShortcutPath(const std::string& folder) { return LinkPath(folder, IDS_PRODUCT_NAME); }

LinksLoggedAlready::LinksLoggedAlready(const std::vector<std::string>& links) { g_loggedAlready = links; }

LinksLoggedAlready::~LinksLoggedAlready() { g_loggedAlready.clear(); }
