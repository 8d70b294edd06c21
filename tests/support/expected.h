// What the tests expect the program to show and to write, spelt out once:
// the texts of its message boxes and the registry keys of the product.
#pragma once

namespace expected {

constexpr char kCaption[] = "Tavelon Setup";
constexpr char kConfirmUninstall[] =
    "This will completely uninstall Tavelon 6.\nDo you want to continue?";
constexpr char kUninstalled[] = "Tavelon 6 has been completely uninstalled from this computer.";
constexpr char kOneInstance[] =
    "1 instance of Tavelon is currently opened. If you click \"Yes\" button, SETUP will try to "
    "close it without saving any editing work you may have done. \n\nContinue installation?";
constexpr char kAborted[] =
    "Setup of Tavelon aborted. Please close other instances of Tavelon manually, saving any "
    "editing work you have done in them, then restart this setup program.";

// Below HKEY_LOCAL_MACHINE, in the 32-bit view.
constexpr char kProductKey[] = "SOFTWARE\\Orvane\\Tavelon 6";
constexpr char kMakerKey[] = "SOFTWARE\\Orvane";
constexpr char kAppPathKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tavlo6.exe";
constexpr char kUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavelon 6";

}  // namespace expected
