#include "base/elevated_run.h"

#include "base/exit_codes.h"
#include "base/setup_state.h"
#include "platform/argument_quoting.h"
#include "platform/elevation.h"
#include "platform/format_text.h"
#include "platform/handles.h"
#include "platform/run_log.h"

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

int RunElevatedInstead(const ArgList& args, HWND owner) {
    if (g_setup.quiet) {
        runlog::Write("administrator rights are needed for all users, and this run holds none; "
                      "-quiet never asks for them");
        return exitcode::kFailure;
    }
    const std::string parameters = ElevatedRunParameters(args);
    runlog::Writef("administrator rights are needed for all users: asking Windows to start %s %s",
                   ModulePath().c_str(), parameters.c_str());
    platform::KernelHandle run;
    switch (platform::StartElevated(ModulePath(), parameters, owner, &run)) {
    case platform::ElevatedStart::kDeclined:
        runlog::Write("the request for administrator rights was declined: nothing changed");
        return exitcode::kUserExit;
    case platform::ElevatedStart::kFailed:
        runlog::Writef("the run with administrator rights could NOT be started (%s)",
                       runlog::ErrorText(GetLastError()).c_str());
        return exitcode::kFailure;
    case platform::ElevatedStart::kStarted:
        break;
    }
    WaitForSingleObject(run.get(), INFINITE);
    DWORD code = exitcode::kFailure;
    if (!GetExitCodeProcess(run.get(), &code)) code = exitcode::kFailure;
    runlog::Writef("the run with administrator rights ended with %lu", static_cast<unsigned long>(code));
    return static_cast<int>(code);
}
