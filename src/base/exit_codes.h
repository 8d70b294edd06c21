// The program's exit codes, in the vocabulary that deployment tools already
// read from installers (the Windows Installer's error codes), so that a
// silent install or removal run by such a tool reports its outcome.
#pragma once

namespace exitcode {

constexpr int kSuccess = 0;             // installed; the self-deleting copy; the hand-over to it
constexpr int kDamagedSetup = 1;        // the setup's own files are incomplete
constexpr int kUserExit = 1602;         // the user abandoned the install or refused the removal
constexpr int kFailure = 1603;          // a file or log line could not be written; no hand-over;
                                        // an uninstaller outside the installation: nothing removed
constexpr int kInstallInProgress = 1618;  // ended by another run of this program as an instance
constexpr int kInvalidCommandLine = 1639;  // "-delself" outside the temporary folder, or "-allusers"
                                           // with "-currentuser": nothing done
// Installed, finished by the next start of Windows; for a person's own
// installation by the person's next sign-in, which a restart includes: the
// code deployment tools read as "restart needed" is the truthful one there.
constexpr int kRestartRequired = 3010;

// What code means, for the run log.
constexpr const char* Meaning(int code) {
    return code == kSuccess           ? "success"
           : code == kDamagedSetup    ? "the setup's own files are damaged"
           : code == kUserExit        ? "abandoned by the user"
           : code == kFailure         ? "failed (something could not be placed, written or removed)"
           : code == kInstallInProgress ? "ended by another run of this program"
           : code == kInvalidCommandLine ? "nothing done: an invalid command line"
           : code == kRestartRequired ? "success; a restart of Windows (for a person's own installation, the next sign-in) completes it"
                                      : "other";
}

// The installer's code once the install driver has returned installResult
// (0 ran to its end, otherwise abandoned by the user). A run that
// installed reports a failure first, then a pending restart.
constexpr int AfterInstall(int installResult, bool installFailed, bool restartPending) {
    return installResult != 0 ? kUserExit
           : installFailed    ? kFailure
           : restartPending   ? kRestartRequired
                              : kSuccess;
}

}  // namespace exitcode
