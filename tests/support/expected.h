// What the tests expect the program to show and to write, spelt out once:
// the texts of its message boxes and the registry keys of the product.
#pragma once

namespace expected {

constexpr char kCaption[] = "Tavelon Setup";
// The wizard's install for all users whose request for rights was declined.
constexpr char kRightsDeclined[] =
    "Installing for all users of this computer needs administrator rights, and Windows did not give them. "
    "Nothing has been installed.\n\nPress Next to ask for them again, or go Back to install for the current "
    "user only.";
constexpr char kConfirmUninstall[] =
    "This will completely uninstall Tavelon 6.\nDo you want to continue?";
constexpr char kUninstalled[] = "Tavelon 6 has been completely uninstalled from this computer.";
constexpr char kInstalledAfterRestart[] =
    "Tavelon 6 has been installed, but some of its files are replaced only when Windows restarts.";
constexpr char kRestartBeforeRun[] =
    "Restart Windows before you start Tavelon. Press the Finish button to exit this installation.";
constexpr char kInstalledAfterSignIn[] =
    "Tavelon 6 has been installed, but some of its files are replaced only when you next sign in to Windows.";
constexpr char kSignInBeforeRun[] =
    "Sign out of Windows and sign in again before you start Tavelon. Press the Finish button to exit this "
    "installation.";
constexpr char kNotUninstalled[] =
    "Tavelon 6 could not be uninstalled completely: some of its files or settings are still on this computer.";
// The compiler joins neighbouring literals with nothing between them, so the space closing a piece
// is part of the text: "To " and "remove" give "To remove".
constexpr char kNotTheInstallation[] =
    "This folder does not hold the installed Tavelon 6, and nothing has been uninstalled.\n\nTo "
    "remove Tavelon 6, use the uninstaller in the folder where it is installed.";
// The count is fixed in the literal, so this fits a run with one open instance. The space before
// the two line breaks counts in an exact comparison.
constexpr char kOneInstance[] =
    "1 instance of Tavelon is currently opened. If you click \"Yes\" button, SETUP will try to "
    "close it without saving any editing work you may have done. \n\nContinue installation?";
constexpr char kAborted[] =
    "Setup of Tavelon aborted. Please close other instances of Tavelon manually, saving any "
    "editing work you have done in them, then restart this setup program.";

// The wizard's texts.
constexpr char kAgreementCaption[] = "Please accept the License Agreement";
// The ampersand marks the access key. It isn't drawn as such but stays in the window text, so
// compare with the raw caption.
constexpr char kNextButton[] = "&Next >";
constexpr char kCancelButton[] = "Cancel";
constexpr char kYesButton[] = "Yes";
constexpr char kNoButton[] = "No";
constexpr char kFinishButton[] = "&Finish >";
constexpr char kInstalledOk[] = "Tavelon 6 has been successfully installed.";
// The same sentence also ends kRestartBeforeRun, kEntriesNotPlaced and kInstallNotRecorded; a
// change of wording has to reach all four.
constexpr char kPressFinish[] = "Press the Finish button to exit this installation.";
constexpr char kInstallIncomplete[] = "Tavelon 6 has not been installed completely.";
// A printf format, not a finished text: put the count in before comparing, so that 2 gives "could
// not be placed: 2."
constexpr char kEntriesNotPlaced[] =
    "Files or folders that could not be placed: %d. Press the Finish button to exit this installation.";
constexpr char kInstallNotRecorded[] =
    "The installation could not be carried out or recorded in full. Press the Finish button to exit "
    "this installation.";
constexpr char kInstalling[] = "Installing Tavelon, please wait...";
constexpr char kReadyText[] = "You are now ready to install Tavelon.";
// Names the buttons in plain words, without the ampersand and the arrow of kNextButton, so it
// can't be put together from that constant.
constexpr char kReadyHint[] =
    "Press the Next button to begin the installation or the Back button to change your selections.";
constexpr char kCancelQuestion[] = "Do you really want to cancel Tavelon setup?";
constexpr char kBrowseTitle[] = "Select the folder where where Tavelon should be installed.";
constexpr char kInvalidFolder[] =
    "You have entered and invalid folder name. Please correct.\nIf you want to create a new "
    "folder, select its parent folder in the list and click \"Make New Foilder\" button.";
constexpr char kOldVersionFolder[] =
    "Tavelon ver. 6 can not be installed into the same folder where the old version 4 or 5 is "
    "installed. Please select a different folder.";
constexpr char kFolderNote[] =
    "To install into a different folder, Click Browse, and select another one.";
constexpr char kPreviousCopy[] =
    "This folder already contains a previous copy of Tavelon 6. To upgrade or re-install that "
    "copy, please do not change the destination folder.";
constexpr char kGroupTooShort[] = "Error: Please enter a valid group name, minimum 3 letters";
constexpr char kGroupReserved[] =
    "Error: Can not install shortcuts into this group, please select a different name.";

// Below HKEY_LOCAL_MACHINE, in the 32-bit view.
constexpr char kProductKey[] = "SOFTWARE\\Orvane\\Tavelon 6";
// The parent of kProductKey: deleting the product's key alone leaves this one, so a test of a full
// clean-up has to look at both.
constexpr char kMakerKey[] = "SOFTWARE\\Orvane";
// The shell finds a program by its bare file name here, so the last part must equal the
// executable's name.
constexpr char kAppPathKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tavlo6.exe";
// Windows builds its list of installed programs from the subkeys of Uninstall.
constexpr char kUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavelon 6";

}  // namespace expected
