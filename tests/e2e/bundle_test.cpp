// The sample release as one program (tools/release bundle), run as a person
// runs a download: from a folder of downloads, silently or with the wizard.
// It must install what the unpacked release installs and leave no unpacked
// folder; a damaged or cut-short download is refused before anything is
// unpacked; setup.exe's exit codes come through; -extract unpacks and stops.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "expected.h"
#include "installation.h"
#include "planting.h"
#include "platform/handles.h"
#include "prefix_snapshot.h"
#include "process_runner.h"
#include "sandbox.h"
#include "uninstall_run.h"

using namespace testing_support;

namespace {

using Lines = std::vector<std::string>;

constexpr DWORD kDamagedDownload = 1620;

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableA("sfxname", nullptr);
        bundle = downloads / "Tavelon6Setup.exe";
        ASSERT_TRUE(CopyFileA(BundleFile().c_str(), bundle.c_str(), FALSE)) << BundleFile();
        dir = DefaultInstallDir();
        temp = TempPath();
    }
    void TearDown() override { KillProcesses("Tavlo6.exe"); }

    // Runs program (the bundle unless named) with args from the downloads
    // folder, as a file browser starts it.
    RunResult Run(const std::string& args, std::vector<int> answers = {}, const std::string& program = "") {
        RunOptions options;
        options.answers = std::move(answers);
        options.workingFolder = downloads.path();
        options.timeoutMs = 120000;
        return RunProgram("\"" + (program.empty() ? bundle : program) + "\" " + args, options);
    }

    // The entries of the temporary folder.
    Lines TempEntries() const {
        std::string folder = temp;
        if (!folder.empty() && folder.back() == '\\') folder.pop_back();
        return ListFolder(folder);
    }

    // A copy of the bundle with its bytes changed by change.
    std::string Changed(const std::string& name, void (*change)(std::string&, size_t), size_t at) {
        std::string bytes = ReadFileText(bundle);
        change(bytes, at);
        const std::string path = downloads / name;
        WriteFileText(path, bytes);
        return path;
    }

    // The offset of the payload's first byte: after the loader's image and
    // the 48-byte trailer.
    size_t PayloadStart() const {
        const std::string image = ReadFileText(bundle);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(image.data() + dos->e_lfanew);
        const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
        size_t end = 0;
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i)
            end = std::max<size_t>(end, sections[i].PointerToRawData + sections[i].SizeOfRawData);
        return end + 48;
    }

    // A run of a damaged bundle: refused with its own code, and nothing
    // unpacked (no new folder in the temporary folder), installed or
    // registered; the run log tells why.
    void ExpectRefused(const std::string& program, const char* what) {
        SCOPED_TRACE(what);
        const Lines tempBefore = TempEntries();
        const std::string log = downloads / "damaged.log";
        DeleteFileA(log.c_str());
        RunResult r = Run("-s -log damaged.log", {}, program);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, kDamagedDownload);
        EXPECT_TRUE(r.dialogs.empty()) << "silent";
        EXPECT_EQ(TempEntries(), tempBefore);
        EXPECT_FALSE(FolderExists(dir));
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
        const std::string text = ReadFileText(log);
        EXPECT_NE(text.find("the download is damaged"), std::string::npos) << text;
        EXPECT_EQ(text.find("] unpacked "), std::string::npos) << text;
        EXPECT_EQ(text.find("setup program"), std::string::npos) << "setup.exe never ran: " << text;
    }

    TempFolder downloads;
    std::string bundle;
    std::string dir;
    std::string temp;
};

void FlipByte(std::string& bytes, size_t at) { bytes[at] = static_cast<char>(bytes[at] ^ 0x01); }
void CutAt(std::string& bytes, size_t at) { bytes.resize(at); }

TEST_F(BundleTest, SilentInstallLeavesWhatTheUnpackedReleaseLeavesAndNoUnpackedFolder) {
    // The unpacked release first, then its removal, then the bundle: both
    // installs must change the prefix alike.
    const std::string source = CopyRelease("C:\\src");
    const PrefixSnapshot before = TakePrefixSnapshot();
    ASSERT_EQ(RunSetup(source, "-s").exitCode, 0u);
    const Lines byRelease = CompareSnapshots(before, TakePrefixSnapshot());
    ASSERT_FALSE(byRelease.empty());
    RunOptions options;
    ASSERT_EQ(RunProgram("\"" + dir + "\\TavUnInst.exe\" -s -wait", options).exitCode, 0u);
    SimulateRestart();

    const Lines tempBefore = TempEntries();
    const PrefixSnapshot beforeBundle = TakePrefixSnapshot();
    RunResult r = Run("-s");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(r.dialogs.empty());
    EXPECT_EQ(CompareSnapshots(beforeBundle, TakePrefixSnapshot()), byRelease);
    EXPECT_EQ(TempEntries(), tempBefore) << "the unpacked folder is gone";
    EXPECT_EQ(PendingFileOperations(), Lines{});
}

TEST_F(BundleTest, OneChangedByteAnywhereInTheTrailerOrPayloadIsRefused) {
    const size_t payload = PayloadStart();
    const size_t size = ReadFileText(bundle).size();
    const struct {
        size_t at;
        const char* what;
    } places[] = {
        {payload - 48, "the trailer's mark"},
        {payload - 40, "the trailer's payload size"},
        {payload - 1, "the trailer's SHA-256"},
        {payload, "the LZMA properties"},
        {payload + 5, "the unpacked size"},
        {payload + (size - payload) / 2, "the middle of the payload"},
        {size - 1, "the payload's last byte"},
    };
    for (const auto& place : places) ExpectRefused(Changed("changed.exe", FlipByte, place.at), place.what);
}

TEST_F(BundleTest, CutShortDownloadIsRefused) {
    const size_t payload = PayloadStart();
    const size_t size = ReadFileText(bundle).size();
    ExpectRefused(Changed("cut.exe", CutAt, size - 1), "one byte short");
    ExpectRefused(Changed("cut.exe", CutAt, payload + (size - payload) / 2), "half the payload");
    ExpectRefused(Changed("cut.exe", CutAt, payload - 20), "inside the trailer");
    ExpectRefused(Changed("cut.exe", CutAt, payload - 48), "the loader alone");
}

TEST_F(BundleTest, DamagedDownloadIsToldWithWhereToGetItAgain) {
    RunResult r = Run("", {IDOK}, Changed("changed.exe", FlipByte, ReadFileText(bundle).size() - 1));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, kDamagedDownload);
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_EQ(r.dialogs[0].caption, expected::kCaption);
    EXPECT_EQ(r.dialogs[0].text,
              "The download is damaged; please download it again from http://www.orvane.example.\n\n"
              "Nothing has been installed.");
    EXPECT_FALSE(FolderExists(dir));
}

TEST_F(BundleTest, SettingsFileBesideTheDownloadArrivesInTheInstallFolder) {
    WriteFileText(downloads / "Tavlo6.ini", "[Options]\r\nLanguage=de\r\n");
    ASSERT_EQ(Run("-s").exitCode, 0u);
    EXPECT_EQ(ReadFileText(dir + "\\Tavlo6.ini"), "[Options]\r\nLanguage=de\r\n");
}

TEST_F(BundleTest, ArgumentsReachSetupAndRelativePathsAreTakenFromTheCurrentFolder) {
    // -instdir and -log relative to the folder the bundle is started in,
    // not to the unpacked folder that setup.exe runs in.
    ASSERT_TRUE(CreateDirectoryA((downloads / "Apps").c_str(), nullptr));
    RunResult r = Run("-s -instdir Apps -nodeskico -log \"logs of setup.txt\"");
    ASSERT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(FileExists(downloads / "Apps\\Tavelon 6\\Tavlo6.exe"));
    EXPECT_FALSE(FileExists(ShellFolder("Common Desktop") + "\\Tavelon 6.lnk"));
    const std::string log = ReadFileText(downloads / "logs of setup.txt");
    EXPECT_NE(log.find("Tavelon 6 setup loader"), std::string::npos) << log;
    EXPECT_NE(log.find("exit code 0: success"), std::string::npos) << log;
    EXPECT_NE(log.find("removed the unpacked folder"), std::string::npos) << log;
}

TEST_F(BundleTest, ExitCodesOfSetupComeThrough) {
    // 1602: Cancel in the wizard, then Yes.
    RunResult cancelled = Run("", {IDCANCEL, IDYES});
    EXPECT_EQ(cancelled.exitCode, 1602u);
    EXPECT_FALSE(FolderExists(dir));
    // 1603: a folder where readme.txt is to be placed.
    ASSERT_EQ(SHCreateDirectoryExA(nullptr, (dir + "\\readme.txt").c_str(), nullptr), ERROR_SUCCESS);
    EXPECT_EQ(Run("-s").exitCode, 1603u);
    ASSERT_TRUE(RemoveDirectoryA((dir + "\\readme.txt").c_str()));
    ASSERT_EQ(Run("-s").exitCode, 0u);
    // 3010: Tavlo6.exe mapped as by a running process.
    platform::Module image(LoadLibraryExA((dir + "\\Tavlo6.exe").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    ASSERT_TRUE(image.valid());
    EXPECT_EQ(Run("-s").exitCode, 3010u);
    EXPECT_TRUE(FileExists(dir + "\\Tavlo6.exe.old"));
}

TEST_F(BundleTest, ExtractUnpacksTheReleaseAndInstallsNothing) {
    const std::string target = downloads / "unpacked here";
    RunResult r = Run("-extract \"unpacked here\" -s");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(r.dialogs.empty());
    // The same files, bytes and folders as the release.
    PrefixSnapshot unpacked, release;
    for (const auto& entry : TakeFileSnapshot(target)) unpacked[entry.first.substr(target.size())] = entry.second;
    for (const auto& entry : TakeFileSnapshot(ReleaseDir()))
        release[entry.first.substr(ReleaseDir().size())] = entry.second;
    EXPECT_FALSE(release.empty());
    EXPECT_EQ(unpacked, release);
    EXPECT_FALSE(FolderExists(dir));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, expected::kUninstallKey));
}

TEST_F(BundleTest, LibrariesPlantedBesideTheDownloadAreNotLoaded) {
    // Not version.dll: Wine resolves its own user32's import of version.dll
    // through the program's folder whatever the program restricts (README,
    // Test bed; tried: planted beside the bundle, Wine loads it into the
    // loader). On Windows user32 is a known DLL and takes version.dll from
    // the system folder; what keeps it out there is the loader's import
    // table, checked in LibraryPlanting.ImportTable... for the loader too.
    // Every other name the loader, the system for it, or setup.exe might
    // load is planted beside the download.
    const std::vector<std::string> planted = {"uxtheme",  "propsys", "cryptbase", "dwmapi",
                                              "comctl32", "rsaenh",  "bcrypt",    "tavplant"};
    PlantLibraries(downloads.path(), planted);
    PreferPlantedLibraries prefer(planted);
    PlantRecord record;
    ASSERT_EQ(Run("-s").exitCode, 0u);
    EXPECT_TRUE(FileExists(dir + "\\Tavlo6.exe"));
    EXPECT_EQ(record.Loads(), Lines{});
}

}  // namespace
