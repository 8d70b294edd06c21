// The product's names, keys and addresses: each value stands here once.
#pragma once

namespace product {

constexpr const char kName[] = "Tavelon 6";              // messages, keys, default group
constexpr const char kFolderSuffix[] = "\\Tavelon 6";    // appended to a chosen parent
constexpr const char kDefaultGroup[] = "Tavelon 6";
constexpr const char kMainExe[] = "Tavlo6.exe";
constexpr const char kMainExeSuffix[] = "\\Tavlo6.exe";
constexpr const char kOldMainExeSuffixes[2][12] = {"\\Tavlo.exe", "\\Tavlo5.exe"};
constexpr const char kSettingsFile[] = "Tavlo6.ini";
constexpr const char kHelpSuffix[] = "\\Tavlo6Man.chm";
constexpr const char kReadmeSuffix[] = "\\readme.txt";
constexpr const char kAgreementFile[] = "agreement.txt";
// A language's own agreement: the stem, ".", the language's code, the
// extension ("agreement.de.txt").
constexpr const char kAgreementStem[] = "agreement";
constexpr const char kAgreementExtension[] = ".txt";
constexpr const char kUninstallerSuffix[] = "\\TavUnInst.exe";
constexpr const char kLogName[] = "TavUnInst.log";
constexpr const char kLogSuffix[] = "\\TavUnInst.log";
constexpr const char kOldLogName[] = "install.log";
constexpr const char kOldLogSuffix[] = "\\install.log";
constexpr const char kHomePageSuffix[] = "\\HomePage.url";
// The install's own folder inside the install folder, where new copies are
// written in full before they are moved over the files they replace.
constexpr const char kStagingFolderName[] = "~TavStage";

constexpr const char kMakerKeyName[] = "Orvane";
constexpr const char kProductKeyName[] = "Tavelon 6";
constexpr const char kProductKey[] = "SOFTWARE\\Orvane\\Tavelon 6";
constexpr const char kMakerKey[] = "SOFTWARE\\Orvane";
constexpr const char kPathValue[] = "Path";
constexpr const char kAllUsersValue[] = "AllUsers";
constexpr const char kAllUsersYes[] = "B";
constexpr const char kAllUsersNo[] = "A";
// The code of the language the installation was made in ("de", "pt-BR"):
// its uninstaller speaks it.
constexpr const char kLanguageValue[] = "Language";
constexpr const char kAppPathKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tavlo6.exe";
constexpr const char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
constexpr const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavelon 6";
constexpr const char kUninstallParentKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const char kProgramFilesValue[] = "ProgramFilesDir";
constexpr const char kPublisher[] = "Orvane Technology LLC";
// The version resource of this program in every release: its company is
// the publisher, its internal name this one (setup.rc).
constexpr const char kSetupInternalName[] = "TavUnInst";
constexpr const char kDocumentType[] = "TV6.Document";
constexpr const char kOldHandlerValue[] = "TavloOld";

constexpr const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char kUserPrograms[] = "Programs";
constexpr const char kUserStartup[] = "Startup";
constexpr const char kUserDesktop[] = "Desktop";
constexpr const char kCommonPrograms[] = "Common Programs";
constexpr const char kCommonStartup[] = "Common Startup";
constexpr const char kCommonDesktop[] = "Common Desktop";

constexpr const char kInstanceListName[] = "Orvane.Tavelon-QX.v4";

// The maker's web site (scheme and host) and the pages joined to it.
constexpr const char kWebSite[] = "http://www.orvane.example";
constexpr const char kInstallScriptPage[] = "/tvlq/InstScript.asp";
constexpr const char kInstalledPage[] = "/tvlq/installed.asp";

}  // namespace product
