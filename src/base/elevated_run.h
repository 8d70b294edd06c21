// Handing a run to a run of this program with administrator rights: an
// install or removal for all users started by a person without them.
#pragma once
#include <windows.h>

#include <string>

#include "base/command_line.h"
#include "base/install_progress.h"

// Whether this run must hand its work to an elevated run: it works for all
// users (machineScope), holds no administrator rights, and is not itself a
// run started elevated for someone ("-elevated").
bool ElevationNeeded(bool machineScope);

// The command-line tail of the elevated run: this run's arguments from
// position 1 on, each quoted as the run-time library reads it back, the
// "-log" pair with the log's full path, then "-elevated" and this
// process's id. The person's choices are exactly what the run gets.
std::string ElevatedRunParameters(const ArgList& args);

// The program an installer's elevated run starts: for a setup.exe that a
// bundle unpacked (the loader names itself in "sfxname"), the bundle, which
// checks its payload and unpacks it again, elevated, into a folder only
// administrators can change (the files the person's own loader unpacked
// are the person's to change after the prompt); else this program.
std::string ElevatedProgram(bool installer);

// Starts ElevatedProgram again elevated (Windows asks the person once) with
// ElevatedRunParameters, waits for it to end and returns its exit code.
// 1602 when the person declined the prompt; 1603 when it couldn't be
// started, and with -quiet without asking at all (nothing may wait for a
// person), the run log saying why. owner: the window over which Windows
// shows its prompt, or null.
int RunElevatedInstead(const ArgList& args, HWND owner, bool installer);

// The wizard's install for all users in a run without administrator
// rights: this program started elevated (Windows asks once, over
// g_setup.progressWindow) as a silent run with exactly the person's choices
// (WizardChoicesParameters), reporting its progress to the wizard, and
// waited for. Sets g_setup.elevationDeclined when the prompt was declined
// (nothing changed), else installFailed and restartPendingElsewhere from
// its exit code.
void InstallElevatedForWizard();

// The elevated run's command-line tail for the wizard's choices: "-s",
// "-allusers" (its scope), "-mode all|current", "-folder" installDir,
// "-group" groupName, "-autostart" and "-nodeskico" as chosen, "-lang" and
// the wizard's language, "-progress"
// and the wizard's window; then the log and "-elevated" with this process.
// The switches after "-allusers" count only in a run started elevated
// ("-elevated"): TakeWizardChoices.
std::string WizardChoicesParameters();

// In a run started elevated for a wizard (g_setup.elevatedFor set and
// "-mode" given): takes the choices WizardChoicesParameters passed. The
// folder only for a fresh install and only when full; the window only when
// it is one.
void TakeWizardChoices(const ArgList& args);

// What an elevated run reports to the wizard that waits for it, sent as
// WM_COPYDATA: the install's progress (InstallProgress), the number of
// steps and the item in UTF-8 after it.
constexpr ULONG_PTR kProgressBeginData = 0x54360001;
constexpr ULONG_PTR kProgressStepData = 0x54360002;

// Sends an install's progress to a wizard window of another process.
class CWizardProgressSender : public InstallProgress {
public:
    explicit CWizardProgressSender(HWND wizard) : m_wizard(wizard) {}
    void Begin(int total) override;
    void Step(int done, const std::string& item) override;

private:
    HWND m_wizard;
};

// A WM_COPYDATA of those two: its kind, number and item; false for any
// other or a malformed one (too short, the item not ended inside it).
bool ReadProgressData(const COPYDATASTRUCT& data, bool* begin, int* number, std::string* item);
