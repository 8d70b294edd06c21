// Names outside the system's code page (the prefix runs with code page 1252):
// the release in a folder of Cyrillic, Chinese and an emoji, an install
// folder with a Greek letter, and a user whose start menu, desktop, startup
// and temporary folders lie below "Алиса 下载". The silent install and the
// removal by the quiet uninstall string must place, register and remove
// everything there, and the run log must read back in UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "expected.h"
#include "installation.h"
#include "platform/wide_text.h"
#include "sandbox.h"
#include "uninstall_run.h"

using namespace testing_support;

namespace {

const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kProfile[] = "C:\\users\\Алиса 下载";
const char kSource[] = "C:\\Загрузки 下载 🎉\\Тавелон";
const char kInstallDir[] = "C:\\Программы Ω";

void MakeFolderChain(const std::string& path) {
    for (size_t slash = path.find('\\', 3); slash != std::string::npos; slash = path.find('\\', slash + 1))
        CreateDirectoryW(platform::Wide(path.substr(0, slash)).c_str(), nullptr);
    CreateDirectoryW(platform::Wide(path).c_str(), nullptr);
}

class NamesOutsideTheCodePage : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string profile = kProfile;
        m_programs = profile + "\\Главное меню\\Программы";
        m_commonPrograms = profile + "\\Все\\Программы";
        m_desktop = profile + "\\Рабочий стол";
        m_commonDesktop = profile + "\\Все\\Рабочий стол";
        m_temp = profile + "\\Temp";
        for (const std::string& folder :
             {m_programs, m_commonPrograms, m_desktop, m_commonDesktop, m_temp,
              profile + "\\Главное меню\\Программы\\Автозагрузка", profile + "\\Все\\Автозагрузка"})
            MakeFolderChain(folder);
        RegSet(HKEY_CURRENT_USER, kShellFoldersKey, "Programs", m_programs);
        RegSet(HKEY_CURRENT_USER, kShellFoldersKey, "Desktop", m_desktop);
        RegSet(HKEY_CURRENT_USER, kShellFoldersKey, "StartUp", m_programs + "\\Автозагрузка");
        RegSet(HKEY_LOCAL_MACHINE, kShellFoldersKey, "Common Programs", m_commonPrograms);
        RegSet(HKEY_LOCAL_MACHINE, kShellFoldersKey, "Common Desktop", m_commonDesktop);
        RegSet(HKEY_LOCAL_MACHINE, kShellFoldersKey, "Common StartUp", profile + "\\Все\\Автозагрузка");
        // The user's temporary folder, in the registry and in the
        // environment the programs started from here inherit.
        RegSet(HKEY_CURRENT_USER, "Environment", "TEMP", m_temp);
        RegSet(HKEY_CURRENT_USER, "Environment", "TMP", m_temp);
        SetEnvironmentVariableW(L"TEMP", platform::Wide(m_temp).c_str());
        SetEnvironmentVariableW(L"TMP", platform::Wide(m_temp).c_str());
        ASSERT_EQ(TempPath(), m_temp + "\\");

        MakeFolderChain(kSource);
        CopyRelease(kSource);
        MakeFolderChain(kInstallDir);
        MakeFolderChain(m_logs);
    }

    std::string m_programs, m_commonPrograms, m_desktop, m_commonDesktop, m_temp;
    const std::string m_logs = "C:\\Журналы 日志";
};

TEST_F(NamesOutsideTheCodePage, SilentInstallAndQuietRemoval) {
    const std::string log = m_logs + "\\установка.log";
    RunResult install = RunSetup(kSource, "-s -instdir \"" + std::string(kInstallDir) + "\" -log \"" + log + "\"");
    ASSERT_TRUE(install.finished);
    EXPECT_EQ(install.exitCode, 0u);
    EXPECT_TRUE(install.dialogs.empty()) << install.dialogs[0].text;

    // The files, in the product's folder below the one -instdir named, and
    // the install log in UTF-8.
    const std::string dir = std::string(kInstallDir) + "\\Tavelon 6";
    for (const char* name : {"Tavlo6.exe", "TavUnInst.exe", "TavUnInst.log", "readme.txt", "Samples\\Harbour.tvs"})
        EXPECT_TRUE(FileExists(dir + "\\" + name)) << name;
    const std::string group = m_commonPrograms + "\\Tavelon 6";
    const std::vector<std::string> installLog = ReadLines(dir + "\\TavUnInst.log");
    EXPECT_NE(std::find(installLog.begin(), installLog.end(), "Made Dir: " + group), installLog.end());

    // The shortcuts, where the all-users folders are, pointing at the files.
    const struct {
        std::string link;
        std::string target;
    } links[] = {
        {group + "\\Tavelon 6.lnk", dir + "\\Tavlo6.exe"},
        {group + "\\Uninstall Tavelon 6.lnk", dir + "\\TavUnInst.exe"},
        {m_commonDesktop + "\\Tavelon 6.lnk", dir + "\\Tavlo6.exe"},
    };
    for (const auto& l : links) {
        const LinkInfo info = ReadLink(l.link);
        EXPECT_TRUE(info.loaded) << l.link;
        EXPECT_EQ(info.shellTarget, l.target) << l.link;
    }

    // The registration names the folder as it is.
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kProductKey, "Path"), dir);
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kAppPathKey, ""), dir + "\\Tavlo6.exe");
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, expected::kUninstallKey, "InstallLocation"), dir);
    const std::string quiet = RegValue(HKEY_LOCAL_MACHINE, expected::kUninstallKey, "QuietUninstallString");
    EXPECT_EQ(quiet, "\"" + dir + "\\TavUnInst.exe\" -quiet -wait");

    // The run log names them in UTF-8.
    const std::string logged = ReadFileText(log);
    EXPECT_NE(logged.find("command line: \"" + std::string(kSource) + "\\setup.exe\""), std::string::npos);
    EXPECT_NE(logged.find("install folder " + dir), std::string::npos);
    EXPECT_TRUE(platform::IsUtf8(logged));

    // The removal as a deployment tool starts it; its temporary copy runs
    // from the user's temporary folder.
    UninstallRun removal = RunUninstaller(quiet + " -log \"" + log + "\"", "", {});
    ASSERT_TRUE(removal.started);
    EXPECT_EQ(removal.uninstallerExit, 0u);
    EXPECT_EQ(removal.copyExit, 0u);
    EXPECT_TRUE(removal.dialogs.empty());
    EXPECT_EQ(removal.copyPath.rfind(m_temp + "\\", 0), 0u) << removal.copyPath;
    EXPECT_FALSE(FolderExists(dir));
    EXPECT_FALSE(FolderExists(group));
    for (const auto& l : links) EXPECT_FALSE(FileExists(l.link)) << l.link;
    for (const char* key : {expected::kProductKey, expected::kAppPathKey, expected::kUninstallKey})
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, key)) << key;
    // The copy's own file goes at the next start of Windows.
    SimulateRestart();
    EXPECT_FALSE(FileExists(removal.copyPath)) << removal.copyPath;
}

// An installation whose log an older version wrote in the ANSI code page
// (here with a name of the code page, "Größe.txt"), appended to by this
// version in UTF-8: the removal reads each line in its own encoding.
TEST_F(NamesOutsideTheCodePage, RemovalReplaysALogOfTheAnsiCodePage) {
    RunResult install = RunSetup(kSource, "-s -instdir \"" + std::string(kInstallDir) + "\"");
    ASSERT_TRUE(install.finished);
    ASSERT_EQ(install.exitCode, 0u);
    const std::string dir = std::string(kInstallDir) + "\\Tavelon 6";
    WriteFileText(dir + "\\Größe.txt", "made by an older version");
    const std::string log = ReadFileText(dir + "\\TavUnInst.log");
    ASSERT_TRUE(platform::IsUtf8(log));
    WriteFileText(dir + "\\TavUnInst.log", "File Copy: Gr\xf6\xdf" "e.txt\r\n" + log);

    UninstallRun removal = RunUninstaller("\"" + dir + "\\TavUnInst.exe\" -s -wait", "", {});
    EXPECT_EQ(removal.uninstallerExit, 0u);
    EXPECT_FALSE(FileExists(dir + "\\Größe.txt"));
    EXPECT_FALSE(FolderExists(dir));
    EXPECT_FALSE(FolderExists(m_commonPrograms + "\\Tavelon 6"));
}

}  // namespace
