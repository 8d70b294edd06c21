// What the bundle's loader trusts, run end to end under Wine: only the
// payload sealed into its own image; its unpack folder and setup.exe held
// while setup runs; no unpacking without a temporary folder; no names
// Windows takes for devices or for one another; no -extract through a link;
// the run log's rules; folders left by a killed loader removed by the next
// run. (Under Wine every process is elevated and folders keep no access
// list: the access list the loader builds is read from its log.)
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundles.h"
#include "linux_link.h"
#include "process_runner.h"
#include "sandbox.h"
#include "loader/loader_exit_codes.h"

using namespace testing_support;

namespace {

RunResult RunBundle(const std::string& bundle, const std::string& args) {
    RunOptions options;
    options.workingFolder = bundle.substr(0, bundle.find_last_of('\\'));
    options.timeoutMs = 170000;
    return RunProgram("\"" + bundle + "\" " + args, options);
}

const DWORD kDamaged = static_cast<DWORD>(loader::kExitDamagedDownload);
const DWORD kFailed = static_cast<DWORD>(loader::kExitUnpackFailed);

// A release of the stand-in for setup.exe (which reports how it ran) and a
// readme, bundled.
class LoaderTrust : public StandInBundleTest {
protected:
    void TearDown() override {
        SetEnvironmentVariableA("TAVELON_STANDIN_TRY_MOVES", nullptr);
        SetEnvironmentVariableA("TAVELON_STANDIN_HOLD_MS", nullptr);
        StandInBundleTest::TearDown();
    }

    std::string Log() const { return ReadFileText(m_downloads / "run.log"); }
};

// The trailer and payload of another bundle behind this bundle's loader
// image (what a file renamed into the loader's place after Windows checked
// its signature could hold): refused, nothing unpacked or run.
TEST_F(LoaderTrust, AnotherBundlesTrailerAndPayloadBehindThisLoaderAreRefused) {
    WriteFileText(m_release / "release\\readme.txt", "another release, another payload");
    const std::string other = m_downloads / "other.exe";
    ASSERT_TRUE(MakeBundle(m_release / "release", other));
    const BundleLayout mine = ReadBundleLayout(m_bundle);
    const BundleLayout theirs = ReadBundleLayout(other);
    ASSERT_NE(mine.trailerOffset, 0u);
    ASSERT_EQ(mine.trailerOffset, theirs.trailerOffset);
    const std::string spliced = ReadFileText(m_bundle).substr(0, static_cast<size_t>(mine.trailerOffset)) +
                                ReadFileText(other).substr(static_cast<size_t>(theirs.trailerOffset));
    WriteFileText(m_bundle, spliced);
    const RunResult r = RunBundle(m_bundle, "-s -log run.log");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, kDamaged);
    EXPECT_EQ(Reported("folder"), "(none)") << "setup.exe was started";
    EXPECT_EQ(UnpackFoldersInTemp(), "");
    EXPECT_NE(Log().find("bundle: the download is damaged"), std::string::npos) << Log();
    // The control: that bundle, whole, runs.
    EXPECT_EQ(RunBundle(other, "-s").exitCode, 0u);
    EXPECT_NE(Reported("folder"), "(none)");
}

// While setup runs, a program of the person's can't move setup.exe or the
// folder away (to put its own in their place); the folder's access list,
// as the elevated loader builds it, names administrators and SYSTEM only.
TEST_F(LoaderTrust, SetupAndItsFolderCantBeMovedWhileSetupRuns) {
    SetEnvironmentVariableA("TAVELON_STANDIN_TRY_MOVES", "1");
    const RunResult r = RunBundle(m_bundle, "-s -log run.log");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(Reported("move setup"), std::to_string(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Reported("move folder"), std::to_string(ERROR_SHARING_VIOLATION));
    const std::string folder = Reported("folder");
    EXPECT_NE(Log().find("bundle: made " + folder +
                         " with the access D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY) (administrator rights)"),
              std::string::npos)
        << Log();
    // Let go once setup has ended: removed.
    EXPECT_FALSE(FolderExists(folder));
    EXPECT_EQ(UnpackFoldersInTemp(), "");
}

// TMP comes from HKCU\Environment, which the person's programs can write.
// Too long, a new session's GetTempPathW fails: nothing is unpacked, not
// into the current folder either.
TEST_F(LoaderTrust, TooLongTmpInTheUserEnvironmentUnpacksNothing) {
    RegSet(HKEY_CURRENT_USER, "Environment", "TMP", "C:\\" + std::string(300, 't'));
    // A new session: a Wine process started from Linux, without this
    // process's environment, takes TMP from the registry.
    WriteFileText(m_downloads / "session.sh",
                  "unset WINETMP WINETEMP TMP TEMP\n"
                  "TAVELON_STANDIN_REPORT='" + m_report + "' wine T6.exe -s -log run.log\n"
                  "echo $? > code.txt\n");
    RunOptions options;
    options.workingFolder = m_downloads.path();
    RunProgram("Z:\\bin\\sh session.sh", options);
    // A Linux program's end isn't awaited through its handle.
    for (int i = 0; i < 2000 && ReadFileText(m_downloads / "code.txt").empty(); ++i) Sleep(50);
    RegSet(HKEY_CURRENT_USER, "Environment", "TMP", "%USERPROFILE%\\Temp");
    // The shell sees the low 8 bits of 1603.
    EXPECT_EQ(ReadFileText(m_downloads / "code.txt"), std::to_string(kFailed % 256) + "\n");
    EXPECT_NE(Log().find("there is no temporary folder"), std::string::npos) << Log();
    EXPECT_EQ(Reported("folder"), "(none)") << "setup.exe was started";
    for (const std::string& name : ListFolder(m_downloads.path()))
        EXPECT_NE(name.substr(0, 3), "Tav") << name;
    EXPECT_EQ(UnpackFoldersInTemp(), "");
}

// A payload the writer would refuse: a name Windows takes for a device, or
// two names equal but for letter case. Refused as damaged; the folder is
// removed and setup.exe never runs.
TEST_F(LoaderTrust, DeviceAndCaseEqualNamesInThePayloadAreRefusedAsDamaged) {
    const std::string setup = ReadFileText(m_release / "release\\setup.exe");
    const struct {
        const char* what;
        std::string records;
    } cases[] = {
        {"con.txt", FileRecord("con.txt", "x") + FileRecord("setup.exe", setup)},
        {"a folder NUL", FolderRecord("NUL") + FileRecord("NUL/a.txt", "x") + FileRecord("setup.exe", setup)},
        {"Samples/COM1.tvs", FolderRecord("Samples") + FileRecord("Samples/COM1.tvs", "x") +
                                  FileRecord("setup.exe", setup)},
        {"A.dll and a.dll", FileRecord("A.dll", "x") + FileRecord("a.dll", "y") + FileRecord("setup.exe", setup)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileA(m_report.c_str());
        DeleteFileA((m_downloads / "run.log").c_str());
        const std::string bundle = m_downloads / "crafted.exe";
        ASSERT_TRUE(MakeBundleOfStream(c.records, bundle));
        const RunResult r = RunBundle(bundle, "-s -log run.log");
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, kDamaged);
        EXPECT_EQ(Reported("folder"), "(none)") << "setup.exe was started";
        EXPECT_EQ(UnpackFoldersInTemp(), "");
        EXPECT_NE(Log().find("bundle: the download is damaged"), std::string::npos) << Log();
    }
    // The control: the same payload without the odd name runs.
    ASSERT_TRUE(MakeBundleOfStream(FileRecord("b.dll", "x") + FileRecord("setup.exe", setup), m_downloads / "ok.exe"));
    EXPECT_EQ(RunBundle(m_downloads / "ok.exe", "-s").exitCode, 0u);
    EXPECT_NE(Reported("folder"), "(none)");
}

// -extract DIR where DIR is a junction (a Linux link stands for it under
// Wine): refused, nothing written where it points. A DIR the elevated
// loader makes gets an access list of its own.
TEST_F(LoaderTrust, ExtractIntoALinkIsRefusedAndAMadeFolderGetsItsOwnAccess) {
    TempFolder elsewhere;
    ASSERT_TRUE(MakeLinuxLink(elsewhere.path(), m_downloads / "link"));
    const RunResult r = RunBundle(m_bundle, "-s -log run.log -extract link");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, kFailed);
    EXPECT_EQ(ListFolder(elsewhere.path()), std::vector<std::string>{});
    EXPECT_NE(Log().find("it is a link or junction"), std::string::npos) << Log();
    // Nor through a link below a folder that is taken over.
    ASSERT_TRUE(CreateDirectoryA((m_downloads / "files").c_str(), nullptr));
    ASSERT_TRUE(MakeLinuxLink(elsewhere.path(), m_downloads / "files\\inner"));
    EXPECT_EQ(RunBundle(m_bundle, "-s -extract files\\inner").exitCode, kFailed);
    EXPECT_EQ(ListFolder(elsewhere.path()), std::vector<std::string>{});

    DeleteFileA((m_downloads / "run.log").c_str());
    EXPECT_EQ(RunBundle(m_bundle, "-s -log run.log -extract \"new\\setup files\"").exitCode, 0u);
    EXPECT_EQ(ReadFileText(m_downloads / "new\\setup files\\readme.txt"), "read me");
    EXPECT_NE(Log().find("bundle: folders made for the setup files get the access "
                         "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;WD)"),
              std::string::npos)
        << Log();
}

// The loader's -log keeps the run log's rules: a pipe or a device is
// never opened (a pipe server sees no client), the run goes on.
TEST_F(LoaderTrust, LogIsNeverAPipeOrADevice) {
    const char kPipe[] = "\\\\.\\pipe\\tavelon-loader-log";
    HANDLE pipe = CreateNamedPipeA(kPipe, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    for (const std::string& log : {std::string(kPipe), std::string("NUL"), std::string("COM1"), std::string("nul.txt")}) {
        SCOPED_TRACE(log);
        DeleteFileA(m_report.c_str());
        const RunResult r = RunBundle(m_bundle, "-s -log " + log);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0u);
        EXPECT_NE(Reported("folder"), "(none)");
    }
    // No client ever connected: the server may still wait for one.
    EXPECT_FALSE(ConnectNamedPipe(pipe, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_LISTENING));
    CloseHandle(pipe);
    // The control: a plain file takes the loader's lines.
    EXPECT_EQ(RunBundle(m_bundle, "-s -log run.log").exitCode, 0u);
    EXPECT_NE(Log().find("bundle: payload checked"), std::string::npos) << Log();
}

// A loader ended from outside leaves its folder; the next run of any bundle
// removes it, but not while the setup.exe started from it still runs.
TEST_F(LoaderTrust, FolderOfAKilledLoaderIsRemovedByTheNextRun) {
    SetEnvironmentVariableA("TAVELON_STANDIN_HOLD_MS", "120000");
    platform::KernelHandle first = StartProgram("\"" + m_bundle + "\" -s", m_downloads.path());
    ASSERT_TRUE(first.valid());
    for (int i = 0; i < 600 && Reported("pid") == "(none)"; ++i) Sleep(50);
    const std::string folder = Reported("folder");
    ASSERT_NE(Reported("pid"), "(none)");
    ASSERT_TRUE(TerminateProcess(first.get(), 9));
    WaitForSingleObject(first.get(), 10000);
    ASSERT_TRUE(FileExists(folder + "\\setup.exe"));
    SetEnvironmentVariableA("TAVELON_STANDIN_HOLD_MS", nullptr);
    SetEnvironmentVariableA("TAVELON_STANDIN_REPORT", (m_downloads / "second.txt").c_str());

    // Its setup.exe still runs: left alone.
    EXPECT_EQ(RunBundle(m_bundle, "-s").exitCode, 0u);
    EXPECT_TRUE(FileExists(folder + "\\readme.txt"));

    platform::KernelHandle setup(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                             static_cast<DWORD>(std::stoul(Reported("pid")))));
    ASSERT_TRUE(setup.valid());
    ASSERT_TRUE(TerminateProcess(setup.get(), 9));
    WaitForSingleObject(setup.get(), 10000);
    Sleep(500);  // Wine lets an ended process's files go a moment later
    EXPECT_EQ(RunBundle(m_bundle, "-s -log run.log").exitCode, 0u);
    EXPECT_FALSE(FolderExists(folder));
    EXPECT_NE(Log().find("bundle: removed " + folder + ", left by a setup download that was ended"),
              std::string::npos)
        << Log();
    EXPECT_EQ(UnpackFoldersInTemp(), "");
}

}  // namespace
