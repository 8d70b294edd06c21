// The bundle: the loader with the sample release appended. What a silent
// install from it leaves against one from the release folder; downloads
// damaged or cut short; the arguments, folder, environment and exit code
// setup.exe gets; Tavlo6.ini beside the download; -extract; libraries
// planted beside the download; folders outside the code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bundles.h"
#include "expected.h"
#include "installation.h"
#include "linux_link.h"
#include "planting.h"
#include "prefix_snapshot.h"
#include "process_runner.h"
#include "sandbox.h"
#include "spoken_texts.h"
#include "uninstall_run.h"
#include "loader/loader_exit_codes.h"
#include "loader/loader_language.h"
#include "loader/loader_text_ids.h"
#include "platform/wide_text.h"

using namespace testing_support;

namespace {

using Lines = std::vector<std::string>;

const char kDamaged[] = "The download is damaged; please download it again from http://www.orvane.example";

RunResult RunBundle(const std::string& bundle, const std::string& args, std::vector<int> answers = {}) {
    RunOptions options;
    options.answers = std::move(answers);
    options.workingFolder = bundle.substr(0, bundle.find_last_of('\\'));
    options.timeoutMs = 170000;
    std::string command = "\"" + bundle + "\"";
    if (!args.empty()) command += " " + args;
    return RunProgram(command, options);
}

std::string UninstallKey() { return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavelon 6"; }

// The files below folder with their contents, "name=bytes" a line, sorted.
Lines FilesWithContent(const std::string& folder, const std::string& prefix = "") {
    Lines lines;
    for (const std::string& name : ListFolder(folder)) {
        const std::string path = folder + "\\" + name;
        if (FolderExists(path)) {
            lines.push_back(prefix + name + "\\");
            for (const std::string& line : FilesWithContent(path, prefix + name + "\\")) lines.push_back(line);
        } else {
            lines.push_back(prefix + name + "=" + ReadFileText(path));
        }
    }
    return lines;
}

TEST(Bundle, SilentInstallLeavesWhatTheReleaseFolderLeavesAndNoUnpackedFolder) {
    const std::string source = CopyRelease("C:\\src");
    TempFolder downloads;
    const std::string bundle = downloads / "Tavelon6.exe";
    ASSERT_TRUE(MakeBundle(source, bundle));
    const std::string installDir = DefaultInstallDir();

    // From the release folder, then removed entirely.
    const PrefixSnapshot before = TakePrefixSnapshot();
    ASSERT_EQ(RunSetup(source, "-s").exitCode, 0u);
    const PrefixSnapshot fromFolder = TakePrefixSnapshot();
    const Lines folderChanges = CompareSnapshots(before, fromFolder);
    const Lines folderFiles = FilesWithContent(installDir);
    // A shortcut holds its target's file times: it is compared through the
    // shell.
    auto isLink = [](const std::string& name) {
        return name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".lnk") == 0;
    };
    std::vector<LinkInfo> folderLinks;
    for (const std::string& line : folderChanges)
        if (isLink(line.substr(2))) folderLinks.push_back(ReadLink(line.substr(2)));
    ASSERT_EQ(folderLinks.size(), 5u);
    RunOptions wait;
    wait.timeoutMs = 170000;
    ASSERT_EQ(RunProgram("\"" + installDir + "\\TavUnInst.exe\" -s -wait", wait).exitCode, 0u);
    SimulateRestart();
    ASSERT_FALSE(FolderExists(installDir));

    // From the bundle.
    const PrefixSnapshot removed = TakePrefixSnapshot();
    const RunResult r = RunBundle(bundle, "-s");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(r.dialogs.empty());
    const PrefixSnapshot fromBundle = TakePrefixSnapshot();
    // The same entries changed, to the same contents (the temporary folder
    // included: an unpacked folder left there would be one more).
    EXPECT_EQ(CompareSnapshots(removed, fromBundle), folderChanges);
    EXPECT_EQ(FilesWithContent(installDir), folderFiles);
    size_t link = 0;
    for (const std::string& line : folderChanges) {
        const std::string name = line.substr(2);
        if (isLink(name)) {
            EXPECT_TRUE(ReadLink(name) == folderLinks[link++]) << name;
            continue;
        }
        const auto a = fromFolder.find(name);
        const auto b = fromBundle.find(name);
        if (a == fromFolder.end() || b == fromBundle.end()) continue;
        EXPECT_EQ(a->second, b->second) << name;
    }
    EXPECT_EQ(UnpackFoldersInTemp(), "");
}

// One changed byte anywhere in the payload or its trailer, or a file cut
// short: refused before anything is unpacked, with the loader's own exit
// code, silently in a silent run and with its line in the log.
TEST(Bundle, DamagedOrCutShortDownloadIsRefusedBeforeAnythingIsUnpacked) {
    TempFolder downloads;
    const std::string good = downloads / "good.exe";
    ASSERT_TRUE(MakeBundle(ReleaseDir(), good));
    const std::string bytes = ReadFileText(good);
    const BundleLayout layout = ReadBundleLayout(good);
    ASSERT_NE(layout.payloadOffset, 0u);
    ASSERT_EQ(layout.payloadOffset + layout.payloadSize, bytes.size());
    const size_t payload = static_cast<size_t>(layout.payloadOffset);
    const size_t trailer = static_cast<size_t>(layout.trailerOffset);
    const struct {
        const char* what;
        size_t flip;     // offset of a byte changed; npos: none
        size_t keep;     // bytes kept; npos: all
    } cases[] = {
        {"the payload's first byte", payload, std::string::npos},
        {"a byte of the unpacked size", payload + 6, std::string::npos},
        {"a byte in the middle", payload + (bytes.size() - payload) / 2, std::string::npos},
        {"the last byte", bytes.size() - 1, std::string::npos},
        {"the trailer's magic", trailer, std::string::npos},
        {"the trailer's payload size", trailer + 16, std::string::npos},
        {"the trailer's digest", trailer + 30, std::string::npos},
        {"cut in the payload", std::string::npos, bytes.size() - 1000},
        {"cut after the last byte but one", std::string::npos, bytes.size() - 1},
        {"cut in the trailer", std::string::npos, trailer + 20},
        {"cut where the loader ends", std::string::npos, trailer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = bytes;
        if (c.flip != std::string::npos) damaged[c.flip] = static_cast<char>(damaged[c.flip] ^ 0x20);
        if (c.keep != std::string::npos) damaged.resize(c.keep);
        const std::string bundle = downloads / "damaged.exe";
        const std::string log = downloads / "run.log";
        DeleteFileA(log.c_str());
        WriteFileText(bundle, damaged);
        const RunResult r = RunBundle(bundle, "-s -log run.log");
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, static_cast<DWORD>(loader::kExitDamagedDownload));
        EXPECT_TRUE(r.dialogs.empty());
        EXPECT_EQ(UnpackFoldersInTemp(), "");
        EXPECT_FALSE(FolderExists(DefaultInstallDir()));
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKey()));
        const std::string text = ReadFileText(log);
        EXPECT_NE(text.find("bundle: the download is damaged"), std::string::npos) << text;
        EXPECT_EQ(text.find("unpacked into"), std::string::npos) << text;
    }

    // Run by a person: the message, and still nothing unpacked.
    const RunResult r = RunBundle(downloads / "damaged.exe", "");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, static_cast<DWORD>(loader::kExitDamagedDownload));
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_EQ(r.dialogs[0].caption, expected::kCaption);
    EXPECT_EQ(r.dialogs[0].text, kDamaged);
    EXPECT_EQ(UnpackFoldersInTemp(), "");

    // The control: the undamaged bundle passes its check.
    EXPECT_EQ(RunBundle(good, "-extract checked").exitCode, 0u);
}

// setup.exe's part played by a stand-in that records how it was started.
using BundleStandIn = StandInBundleTest;

TEST_F(BundleStandIn, EveryExitCodeOfSetupComesThrough) {
    for (DWORD code : {0u, 1u, 1602u, 1603u, 1618u, 3010u}) {
        SCOPED_TRACE(code);
        const RunResult r = RunBundle(m_bundle, "-s -exit " + std::to_string(code));
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, code);
        EXPECT_NE(Reported("folder"), "(none)");
    }
}

TEST_F(BundleStandIn, SetupRunsInAPrivateUnpackedFolderWithTheArgumentsAsTyped) {
    const RunResult r = RunBundle(m_bundle, "-s -passive -log run.log -instdir \"D:\\My Apps\" -autostart /s \"x y\"");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u);
    const std::string folder = Reported("folder");
    const std::string temp = TempPath();
    ASSERT_EQ(folder.compare(0, temp.size(), temp), 0) << folder;
    EXPECT_EQ(folder.substr(temp.size(), 3), "Tav");
    EXPECT_EQ(Reported("module"), folder + "\\setup.exe");
    // Led by the language the loader chose (the prefix speaks English).
    EXPECT_EQ(Reported("command line"), "\"" + folder + "\\setup.exe\" -lang en -s -passive -log \"" + m_downloads.path() +
                                            "\\run.log\" -instdir \"D:\\My Apps\" -autostart /s \"x y\"");
    EXPECT_EQ(Reported("sfxname"), m_bundle);
    // Made private (Wine keeps no descriptor with a folder and reports the
    // access it derives from the Unix permissions: the owner's alone; a
    // folder made without the descriptor lets everyone, WD, read).
    EXPECT_NE(Reported("access"), "?");
    EXPECT_EQ(Reported("access").find(";;;WD)"), std::string::npos) << Reported("access");
    // Gone once setup has ended.
    EXPECT_FALSE(FolderExists(folder));
    EXPECT_EQ(UnpackFoldersInTemp(), "");
    // The loader's lines in the log that setup.exe would write to.
    const std::string log = ReadFileText(m_downloads / "run.log");
    EXPECT_NE(log.find("bundle: payload checked"), std::string::npos) << log;
    EXPECT_NE(log.find("bundle: setup.exe ended with 0"), std::string::npos) << log;
    EXPECT_NE(log.find("bundle: removed " + folder), std::string::npos) << log;
}

TEST_F(BundleStandIn, ExtractUnpacksIntoTheFolderAndStops) {
    // Relative to the current folder; made when missing, taken when there.
    const RunResult r = RunBundle(m_bundle, "-extract \"setup files\\new\"");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(Reported("folder"), "(none)") << "setup.exe was started";
    EXPECT_EQ(FilesWithContent(m_downloads / "setup files\\new"), FilesWithContent(m_release / "release"));
    EXPECT_EQ(UnpackFoldersInTemp(), "");

    WriteFileText(m_downloads / "setup files\\new\\readme.txt", "changed");
    WriteFileText(m_downloads / "setup files\\new\\other.txt", "other");
    EXPECT_EQ(RunBundle(m_bundle, "-s -extract \"" + m_downloads.path() + "\\setup files\\new\"").exitCode, 0u);
    EXPECT_EQ(ReadFileText(m_downloads / "setup files\\new\\readme.txt"), "read me");
    EXPECT_EQ(ReadFileText(m_downloads / "setup files\\new\\other.txt"), "other");
}

// Windows' user interface language as the prefix has it, with its hex id.
std::string WindowsLanguage() {
    char id[8];
    snprintf(id, sizeof id, "0x%04x", GetUserDefaultUILanguage());
    return id;
}

// setup.exe is told the language the loader chose from Windows' (CTest runs
// this in English and, with the prefix's locale, in German and Arabic: Wine
// takes each process's user interface language from LC_ALL); a "-lang"
// the person typed wins and goes on as typed, with no other added; an
// unknown one is English, and the run log says so.
TEST_F(BundleStandIn, SetupIsToldTheLoadersLanguageAndATypedLangWins) {
    const std::string log = m_downloads / "run.log";
    const std::string logged = "-log \"" + log + "\"";
    const std::string code = PrefixLanguageCode();
    const struct {
        std::string args;
        std::string setupGets;
        std::string line;  // in the run log
    } cases[] = {
        {"-log run.log -s", "-lang " + code + " " + logged + " -s",
         "bundle: language: " + code + " (" + WindowsLanguage() +
             "; Windows' user interface language; Windows' user interface language " + WindowsLanguage() + ")"},
        {"-log run.log -s -LANG ja", logged + " -s -LANG ja",
         "bundle: language: ja (0x0411; -lang; Windows' user interface language " + WindowsLanguage() + ")"},
        {"-lang xx -log run.log -s", "-lang xx " + logged + " -s",
         "bundle: -lang \"xx\" names no language of this program: English"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        DeleteFileA(log.c_str());
        const RunResult r = RunBundle(m_bundle, c.args);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0u);
        const std::string folder = Reported("folder");
        EXPECT_EQ(Reported("command line"), "\"" + folder + "\\setup.exe\" " + c.setupGets);
        EXPECT_NE(ReadFileText(log).find(c.line), std::string::npos) << ReadFileText(log);
    }
}

// The loader's own message in the language of Windows (the prefix's),
// mirrored in Arabic alone: a download cut short.
TEST(Bundle, DamagedDownloadIsToldInTheLanguageOfWindows) {
    TempFolder downloads;
    const std::string good = downloads / "good.exe";
    ASSERT_TRUE(MakeBundle(ReleaseDir(), good));
    const std::string bytes = ReadFileText(good);
    const std::string cut = downloads / "cut.exe";
    WriteFileText(cut, bytes.substr(0, bytes.size() - 100));
    const std::string code = PrefixLanguageCode();
    const RunResult r = RunBundle(cut, "");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, static_cast<DWORD>(loader::kExitDamagedDownload));
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_EQ(r.dialogs[0].text, LoaderTextIn(code, IDS_LOADER_DAMAGED));
    EXPECT_EQ(r.dialogs[0].caption, LoaderTextIn(code, IDS_LOADER_CAPTION));
    EXPECT_EQ(r.dialogs[0].mirrored, code == "ar") << "mirrored in Arabic, and only there";
    if (code != "en") {
        EXPECT_NE(r.dialogs[0].text, kDamaged) << "still English";
    }
}

// The unpack failure's message in the language of Windows: the folder and
// what failed (the run log's words) stand in its sentence.
TEST_F(BundleStandIn, UnpackFailureIsToldInTheLanguageOfWindows) {
    TempFolder elsewhere;
    ASSERT_TRUE(MakeLinuxLink(elsewhere.path(), m_downloads / "link"));
    const RunResult r = RunBundle(m_bundle, "-extract link");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, static_cast<DWORD>(loader::kExitUnpackFailed));
    ASSERT_EQ(r.dialogs.size(), 1u);
    const std::string code = PrefixLanguageCode();
    const std::wstring expected =
        loader::FillIn(platform::Wide(LoaderTextIn(code, IDS_LOADER_UNPACK_FAILED)),
                       {platform::Wide(m_downloads / "link"), L"it is a link or junction"});
    EXPECT_EQ(r.dialogs[0].text, platform::Narrow(expected));
    EXPECT_EQ(r.dialogs[0].caption, LoaderTextIn(code, IDS_LOADER_CAPTION));
    EXPECT_EQ(r.dialogs[0].mirrored, code == "ar");
    EXPECT_EQ(ListFolder(elsewhere.path()), std::vector<std::string>{});
}

TEST(Bundle, ExitCodesOfTheRealSetupComeThrough) {
    // A file the manifest names is missing: installed, but failed (1603).
    const std::string source = CopyRelease("C:\\src");
    WriteFileText(source + "\\TavUnInst.log", ReadFileText(source + "\\TavUnInst.log") + "File Copy: missing.txt\r\n");
    TempFolder downloads;
    ASSERT_TRUE(MakeBundle(source, downloads / "T6.exe"));
    const RunResult r = RunBundle(downloads / "T6.exe", "-s");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1603u);
    EXPECT_TRUE(FileExists(DefaultInstallDir() + "\\Tavlo6.exe"));
    EXPECT_EQ(UnpackFoldersInTemp(), "");
}

TEST(Bundle, SettingsFileBesideTheDownloadArrivesInTheInstallFolder) {
    TempFolder downloads;
    ASSERT_TRUE(MakeBundle(ReleaseDir(), downloads / "Tavelon6.exe"));
    WriteFileText(downloads / "Tavlo6.ini", "[Settings]\r\nServer=intranet\r\n");
    const RunResult r = RunBundle(downloads / "Tavelon6.exe", "-s");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(ReadFileText(DefaultInstallDir() + "\\Tavlo6.ini"), "[Settings]\r\nServer=intranet\r\n");
}

// The loader's folder named outside the system's code page: the bundle
// reads itself and unpacks through wide calls.
TEST(Bundle, RunsFromAFolderOutsideTheCodePage) {
    TempFolder downloads;
    const std::wstring folder = platform::Wide(downloads.path()) + L"\\\x0417\x0430\x0433\x0440\x0443\x0437\x043a\x0438 \x4e0b\x8f7d";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(MakeBundle(ReleaseDir(), downloads / "T6.exe"));
    const std::wstring bundle = folder + L"\\T6.exe";
    ASSERT_TRUE(CopyFileW(platform::Wide(downloads / "T6.exe").c_str(), bundle.c_str(), FALSE));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::wstring line = L"\"" + bundle + L"\" -s -log install.log";
    ASSERT_TRUE(CreateProcessW(bundle.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                               &startup, &process));
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 170000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 99;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(FileExists(DefaultInstallDir() + "\\Tavlo6.exe"));
    EXPECT_EQ(GetFileAttributesW((folder + L"\\install.log").c_str()) != INVALID_FILE_ATTRIBUTES, true);
    EXPECT_EQ(UnpackFoldersInTemp(), "");
}

// The imports of a program: "library!function" a line (by ordinal:
// "library!#n"); "?" when the table can't be read.
Lines Imports(const std::string& path) {
    const std::string image = ReadFileText(path);
    const char* base = image.data();
    auto fits = [&](size_t offset, size_t size) { return offset <= image.size() && size <= image.size() - offset; };
    if (!fits(0, sizeof(IMAGE_DOS_HEADER))) return {"?"};
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (!fits(dos->e_lfanew, sizeof(IMAGE_NT_HEADERS32))) return {"?"};
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    auto offsetOf = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i)
            if (rva >= sections[i].VirtualAddress && rva < sections[i].VirtualAddress + sections[i].SizeOfRawData)
                return rva - sections[i].VirtualAddress + sections[i].PointerToRawData;
        return 0;
    };
    auto text = [&](DWORD rva) -> std::string {
        const size_t at = offsetOf(rva);
        if (at == 0 || at >= image.size()) return "?";
        return std::string(base + at, strnlen(base + at, image.size() - at));
    };
    Lines imports;
    if (nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].VirtualAddress != 0)
        imports.push_back("delay-loaded imports");
    size_t entry = offsetOf(nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress);
    for (; entry != 0 && fits(entry, sizeof(IMAGE_IMPORT_DESCRIPTOR)); entry += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + entry);
        if (d->Name == 0) return imports;
        const std::string library = text(d->Name);
        size_t thunk = offsetOf(d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk);
        for (; thunk != 0 && fits(thunk, 4); thunk += 4) {
            const DWORD value = *reinterpret_cast<const DWORD*>(base + thunk);
            if (value == 0) break;
            imports.push_back(library + "!" + ((value & 0x80000000u) ? "#" + std::to_string(value & 0xffff)
                                                                      : text(value + 2)));
        }
    }
    return {"?"};
}

TEST(Bundle, LoaderImportsOnlyKnownLibrariesAndNoAnsiFunction) {
    const Lines imports = Imports(BuildDir() + "\\tavloader.exe");
    ASSERT_GT(imports.size(), 10u);
    ASSERT_NE(imports[0], "?");
    const char* const known[] = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "msvcrt.dll"};
    for (const std::string& entry : imports) {
        const std::string library = entry.substr(0, entry.find('!'));
        const std::string function = entry.substr(entry.find('!') + 1);
        bool isKnown = false;
        for (const char* k : known) isKnown = isKnown || _stricmp(k, library.c_str()) == 0;
        EXPECT_TRUE(isKnown) << entry;
        // An ANSI text function ends in "A" after a lower-case letter.
        const bool ansi = function.size() > 2 && function.back() == 'A' && islower(function[function.size() - 2]);
        EXPECT_FALSE(ansi) << entry;
    }
    // The control: the function names were read.
    EXPECT_NE(std::find_if(imports.begin(), imports.end(),
                           [](const std::string& entry) { return entry.find("!CreateProcessW") != std::string::npos; }),
              imports.end());
    // Small: the loader before its payload (with its seal, the native opens
    // relative to its held folder, the clean-up of a killed loader's folder
    // and the shared log and name rules, its texts in eleven languages:
    // about 76 KB).
    EXPECT_LE(ReadFileText(BuildDir() + "\\tavloader.exe").size(), 77u * 1024);
}

// As setup.exe: the loader's application manifest asks for no rights
// beyond its starter's (setup.exe asks for them for all users, by starting
// the bundle again elevated), and names the same Windows versions.
TEST(Bundle, LoaderAsksForTheRightsSetupAsksFor) {
    auto manifestOf = [](const std::string& program) {
        HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!module) return std::string("?");
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
        std::string text = found ? std::string(static_cast<const char*>(LockResource(LoadResource(module, found))),
                                               SizeofResource(module, found))
                                 : "?";
        FreeLibrary(module);
        return text;
    };
    const std::string loader = manifestOf(BuildDir() + "\\tavloader.exe");
    const std::string setup = manifestOf(ReleaseDir() + "\\setup.exe");
    EXPECT_NE(loader.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
              std::string::npos)
        << loader;
    const std::string supported = setup.substr(setup.find("<compatibility"),
                                               setup.find("</compatibility>") - setup.find("<compatibility"));
    EXPECT_NE(loader.find(supported), std::string::npos) << loader;
}

// A version.dll left in the downloads folder beside the bundle, with Wine
// told to prefer it over its own: the loader doesn't load it.
TEST(Bundle, PlantedLibraryBesideTheDownloadIsNotLoaded) {
    TempFolder downloads;
    ASSERT_TRUE(MakeBundle(ReleaseDir(), downloads / "Tavelon6.exe"));
    const std::vector<std::string> names = {"version", "cryptbase", "uxtheme", "dwmapi", "tavplant"};
    PlantLibraries(downloads.path(), names);
    PreferPlantedLibraries prefer(names);
    PlantRecord record;
    // The control: a program beside them that loads them by name takes them.
    ASSERT_TRUE(CopyFileA((ToolsDir() + "\\load_libraries.exe").c_str(), (downloads / "load_libraries.exe").c_str(),
                          FALSE));
    RunOptions options;
    options.workingFolder = downloads.path();
    ASSERT_EQ(RunProgram("\"" + (downloads / "load_libraries.exe") + "\" plain \"" + (downloads / "r.txt") +
                             "\" tavplant.dll",
                         options)
                  .exitCode,
              0u);
    // (Wine's own libraries may take a planted one of theirs too.)
    const Lines control = record.Loads();
    ASSERT_TRUE(std::any_of(control.begin(), control.end(),
                            [](const std::string& load) { return load.find("\\tavplant.dll in ") != std::string::npos; }))
        << ::testing::PrintToString(control);
    record.Clear();

    const RunResult r = RunBundle(downloads / "Tavelon6.exe", "-s");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(record.Loads(), Lines{});
}

}  // namespace
