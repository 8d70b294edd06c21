#include "base/elevated_run.h"

#include "base/exit_codes.h"
#include "base/setup_state.h"
#include "framework/resource_language.h"
#include "platform/argument_quoting.h"
#include "platform/elevation.h"
#include "platform/environment.h"
#include "platform/format_text.h"
#include "platform/handles.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/run_log.h"

#include <cstdlib>
#include <cstring>
#include <vector>

bool ElevationNeeded(bool machineScope) {
    return machineScope && g_setup.elevatedFor == 0 && !platform::HoldsAdminRights();
}

std::string ElevatedRunParameters(const ArgList& args) {
    std::string tail;
    for (size_t i = 1; i < args.size(); ++i) tail += platform::QuoteArgument(args[i]) + ' ';
    // The elevated run appends to the same log, named in full: its current
    // folder is not this run's.
    if (runlog::Active()) tail += "-log " + platform::QuoteArgument(runlog::Path()) + ' ';
    return tail + platform::FormatText("-elevated %lu", static_cast<unsigned long>(GetCurrentProcessId()));
}

std::string WizardChoicesParameters() {
    std::string tail = "-s -allusers -mode ";
    tail += g_setup.allUsers ? "all" : "current";
    tail += " -folder " + platform::QuoteArgument(g_setup.installDir);
    tail += " -group " + platform::QuoteArgument(g_setup.groupName);
    if (g_setup.autoStart) tail += " -autostart";
    if (!g_setup.desktopIcon) tail += " -nodeskico";
    // The language the person's wizard speaks, which the installation records.
    tail += " -lang " + platform::QuoteArgument(ResourceLanguageCode());
    tail += platform::FormatText(" -progress %lu",
                                 static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(g_setup.progressWindow)));
    ArgList none(1);
    return tail + ' ' + ElevatedRunParameters(none);
}

void TakeWizardChoices(const ArgList& args) {
    std::string mode;
    if (g_setup.elevatedFor == 0 || !SwitchValue(args, "-mode", &mode)) return;
    g_setup.allUsers = mode == "all";
    std::string value;
    if (g_setup.freshInstall && SwitchValue(args, "-folder", &value) && platform::IsFullPath(value))
        g_setup.installDir = value;
    if (SwitchValue(args, "-group", &value)) g_setup.groupName = value;
    g_setup.autoStart = false;
    g_setup.desktopIcon = true;
    for (size_t i = 1; i < args.size(); ++i) {
        if (platform::EqualsNoCase(args[i], "-autostart")) g_setup.autoStart = true;
        if (platform::EqualsNoCase(args[i], "-nodeskico")) g_setup.desktopIcon = false;
    }
    if (SwitchValue(args, "-progress", &value)) {
        const HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(strtoul(value.c_str(), nullptr, 10)));
        if (IsWindow(window)) g_setup.progressWindow = window;
    }
    runlog::Writef("the wizard's choices: %s, folder %s, group \"%s\"", g_setup.allUsers ? "all users" : "the current user",
                   g_setup.installDir.c_str(), g_setup.groupName.c_str());
}

// Asks Windows to start PROGRAM elevated and waits for it. *code gets its
// exit code when it was started (1603 when that can't be read).
static platform::ElevatedStart StartElevatedAndWait(const std::string& program, const std::string& parameters, HWND owner,
                                                    DWORD* code) {
    runlog::Writef("administrator rights are needed for all users: asking Windows to start %s %s",
                   program.c_str(), parameters.c_str());
    platform::KernelHandle run;
    const platform::ElevatedStart start = platform::StartElevated(program, parameters, owner, &run);
    switch (start) {
    case platform::ElevatedStart::kDeclined:
        runlog::Write("the request for administrator rights was declined: nothing changed");
        return start;
    case platform::ElevatedStart::kFailed:
        runlog::Writef("the run with administrator rights could NOT be started (%s)",
                       runlog::ErrorText(GetLastError()).c_str());
        return start;
    case platform::ElevatedStart::kStarted:
        break;
    }
    WaitForSingleObject(run.get(), INFINITE);
    *code = exitcode::kFailure;
    if (!GetExitCodeProcess(run.get(), code)) *code = exitcode::kFailure;
    runlog::Writef("the run with administrator rights ended with %lu", static_cast<unsigned long>(*code));
    return start;
}

void InstallElevatedForWizard() {
    DWORD code = exitcode::kFailure;
    switch (StartElevatedAndWait(ElevatedProgram(true), WizardChoicesParameters(), g_setup.progressWindow, &code)) {
    case platform::ElevatedStart::kDeclined:
        g_setup.elevationDeclined = true;
        return;
    case platform::ElevatedStart::kFailed:
        g_setup.installFailed = true;
        return;
    case platform::ElevatedStart::kStarted:
        break;
    }
    g_setup.machineScope = true;
    g_setup.restartPendingElsewhere = code == exitcode::kRestartRequired;
    g_setup.installFailed = code != exitcode::kSuccess && code != exitcode::kRestartRequired;
}

void CWizardProgressSender::Begin(int total) {
    COPYDATASTRUCT data = {kProgressBeginData, sizeof total, &total};
    SendMessageW(m_wizard, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

void CWizardProgressSender::Step(int done, const std::string& item) {
    std::vector<char> bytes(sizeof done + item.size() + 1, '\0');
    memcpy(bytes.data(), &done, sizeof done);
    memcpy(bytes.data() + sizeof done, item.c_str(), item.size());
    COPYDATASTRUCT data = {kProgressStepData, static_cast<DWORD>(bytes.size()), bytes.data()};
    SendMessageW(m_wizard, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

bool ReadProgressData(const COPYDATASTRUCT& data, bool* begin, int* number, std::string* item) {
    if (data.dwData != kProgressBeginData && data.dwData != kProgressStepData) return false;
    if (data.lpData == nullptr || data.cbData < sizeof(int)) return false;
    const char* bytes = static_cast<const char*>(data.lpData);
    memcpy(number, bytes, sizeof(int));
    *begin = data.dwData == kProgressBeginData;
    item->clear();
    if (*begin) return data.cbData == sizeof(int);
    const char* text = bytes + sizeof(int);
    const size_t room = data.cbData - sizeof(int);
    const void* end = memchr(text, '\0', room);
    if (end == nullptr) return false;
    item->assign(text, static_cast<const char*>(end) - text);
    return true;
}

std::string ElevatedProgram(bool installer) {
    const std::string bundle = installer ? platform::EnvironmentValue("sfxname") : std::string();
    if (bundle.empty() || !platform::IsFullPath(bundle) || !platform::PathExists(bundle) ||
        platform::FolderExists(bundle))
        return ModulePath();
    return bundle;
}

int RunElevatedInstead(const ArgList& args, HWND owner, bool installer) {
    if (g_setup.quiet) {
        runlog::Write("administrator rights are needed for all users, and this run holds none; "
                      "-quiet never asks for them");
        return exitcode::kFailure;
    }
    DWORD code = exitcode::kFailure;
    switch (StartElevatedAndWait(ElevatedProgram(installer), ElevatedRunParameters(args), owner, &code)) {
    case platform::ElevatedStart::kDeclined:
        return exitcode::kUserExit;
    case platform::ElevatedStart::kFailed:
        return exitcode::kFailure;
    case platform::ElevatedStart::kStarted:
        break;
    }
    return static_cast<int>(code);
}
