// Libraries planted beside the setup program, in the current folder and in
// the temporary folder (from which the uninstaller's copy runs), named like
// the libraries that the program or the system load for it: none of them may
// be loaded, and Wine is told to prefer them over its own.
//
// Where Wine differs from Windows: Windows takes the libraries on its list of
// known DLLs (kernel32, user32, shell32 and the like), and every library they
// import, from the system folder whatever the search says. Wine has no such
// list: told to prefer native libraries, it loads a planted kernel32 or
// user32 beside any program before the program's first instruction, and
// resolves the imports of its own system libraries through the program's
// folder too (Wine's user32 imports version.dll). Those names are planted
// here only where Wine's start-up doesn't look, and the import table is
// checked instead: on Windows it is what keeps them out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "expected.h"
#include "installation.h"
#include "planting.h"
#include "process_runner.h"
#include "sandbox.h"
#include "uninstall_run.h"

using namespace testing_support;

namespace {

// Windows' known DLLs (the KnownDLLs list of Windows 7 to 11): always taken
// from the system folder, with what they import.
const char* const kKnownLibraries[] = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll",  "difxapi.dll",
    "gdi32.dll",    "gdiplus.dll", "imagehlp.dll", "imm32.dll",   "kernel32.dll", "msctf.dll",
    "msvcrt.dll",   "normaliz.dll", "nsi.dll",    "ole32.dll",   "oleaut32.dll", "psapi.dll",
    "rpcrt4.dll",   "sechost.dll", "setupapi.dll", "shcore.dll",  "shell32.dll", "shlwapi.dll",
    "user32.dll",   "wldap32.dll", "ws2_32.dll",
};

bool IsKnownLibrary(const std::string& name) {
    for (const char* known : kKnownLibraries)
        if (_stricmp(known, name.c_str()) == 0) return true;
    return false;
}

// The library names of an executable's import and delay-import tables, read
// from the file; "?" for a table that can't be read. With functions, the
// import table's functions imported by name are added there as
// "library!function".
std::vector<std::string> ImportedLibraries(const std::string& path, bool delayed,
                                           std::vector<std::string>* functions = nullptr) {
    const std::string image = ReadFileText(path);
    const char* base = image.data();
    auto fits = [&](size_t offset, size_t size) { return offset <= image.size() && size <= image.size() - offset; };
    if (!fits(0, sizeof(IMAGE_DOS_HEADER))) return {"?"};
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || !fits(dos->e_lfanew, sizeof(IMAGE_NT_HEADERS32))) return {"?"};
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        return {"?"};
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    const WORD sectionCount = nt->FileHeader.NumberOfSections;
    // The file offset of a relative virtual address, or 0.
    auto offsetOf = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < sectionCount; ++i) {
            const IMAGE_SECTION_HEADER& s = sections[i];
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        return 0;
    };
    auto nameAt = [&](DWORD rva) -> std::string {
        size_t offset = offsetOf(rva);
        if (offset == 0 || offset >= image.size()) return "?";
        return std::string(base + offset, strnlen(base + offset, image.size() - offset));
    };

    std::vector<std::string> names;
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory
        [delayed ? IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT : IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return names;
    size_t entry = offsetOf(directory.VirtualAddress);
    // Both kinds of entry end with a zeroed one; the delay-import entry is
    // eight 32-bit fields with the name second.
    const size_t entrySize = delayed ? 8 * sizeof(DWORD) : sizeof(IMAGE_IMPORT_DESCRIPTOR);
    for (; entry != 0 && fits(entry, entrySize); entry += entrySize) {
        const DWORD nameRva = delayed ? reinterpret_cast<const DWORD*>(base + entry)[1]
                                      : reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + entry)->Name;
        if (nameRva == 0) return names;
        names.push_back(nameAt(nameRva));
        if (functions == nullptr || delayed) continue;
        const auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + entry);
        const DWORD thunks = descriptor->OriginalFirstThunk != 0 ? descriptor->OriginalFirstThunk
                                                                 : descriptor->FirstThunk;
        for (size_t thunk = offsetOf(thunks); thunk != 0 && fits(thunk, sizeof(DWORD)); thunk += sizeof(DWORD)) {
            const DWORD value = *reinterpret_cast<const DWORD*>(base + thunk);
            if (value == 0) break;
            if (value & IMAGE_ORDINAL_FLAG32) continue;  // by number: no name to judge
            functions->push_back(names.back() + "!" + nameAt(value + 2));  // after the hint
        }
    }
    return {"?"};
}

TEST(LibraryPlanting, ImportTableNamesOnlyLibrariesWindowsTakesFromTheSystem) {
    const std::string program = ReleaseDir() + "\\setup.exe";
    const std::vector<std::string> imported = ImportedLibraries(program, false);
    ASSERT_FALSE(imported.empty());
    EXPECT_NE(std::find_if(imported.begin(), imported.end(),
                           [](const std::string& n) { return _stricmp(n.c_str(), "kernel32.dll") == 0; }),
              imported.end())
        << "the table was read";
    for (const std::string& name : imported) EXPECT_TRUE(IsKnownLibrary(name)) << name;
    EXPECT_EQ(ImportedLibraries(program, true), std::vector<std::string>());
}

// Every text the program passes to Windows goes through the wide functions:
// the ANSI ones lose each character outside the system's code page. The
// C run-time library's own functions don't count.
TEST(LibraryPlanting, ImportTableHoldsNoAnsiTextFunction) {
    std::vector<std::string> functions;
    ImportedLibraries(ReleaseDir() + "\\setup.exe", false, &functions);
    EXPECT_NE(std::find(functions.begin(), functions.end(), "KERNEL32.dll!CreateFileW"), functions.end())
        << "the functions were read";
    for (const std::string& function : functions) {
        if (_strnicmp(function.c_str(), "msvcrt.dll!", 11) == 0) continue;
        const size_t n = function.size();
        // "...A" after a small letter: CreateFileA, GetMessageA, ShellExecuteA.
        const bool ansi = n > 2 && function[n - 1] == 'A' && islower(static_cast<unsigned char>(function[n - 2]));
        EXPECT_FALSE(ansi) << function;
    }
}

// The library search settings of the program, in a helper program that
// imports only kernel32 and the run-time library (which Wine would take
// planted as well) and loads the other names itself.
TEST(LibraryPlanting, SearchSettingsKeepPlantedLibrariesOut) {
    const std::vector<std::string> names = {
        "version", "uxtheme", "propsys", "cryptbase", "dwmapi",   "comctl32", "userenv",
        "user32",  "gdi32",   "advapi32", "shell32",  "ole32",    "oleaut32", "tavplant",
    };
    // What the fallback of older systems loads ahead from the system folder.
    const std::vector<std::string> preloaded = {"version", "uxtheme", "propsys", "dwmapi", "userenv"};
    TempFolder app;
    TempFolder current;
    TempFolder results;
    const std::string tool = app / "load_libraries.exe";
    ASSERT_TRUE(CopyFileA((ToolsDir() + "\\load_libraries.exe").c_str(), tool.c_str(), FALSE));
    PlantLibraries(app.path(), names);
    PlantLibraries(current.path(), {"tavtoo"});  // found by name only in the current folder
    PreferPlantedLibraries prefer(names);
    PlantRecord record;

    char system[MAX_PATH] = {0};
    GetSystemDirectoryA(system, MAX_PATH);
    for (const char* mode : {"plain", "restricted", "older", "system"}) {
        SCOPED_TRACE(mode);
        record.Clear();
        const std::string result = results / (std::string(mode) + ".txt");
        std::string command = "\"" + tool + "\" " + mode + " \"" + result + "\"";
        for (const std::string& name : names) command += " " + name + ".dll";
        command += " tavtoo.dll";
        RunOptions options;
        options.workingFolder = current.path();
        RunResult r = RunProgram(command, options);
        ASSERT_TRUE(r.finished);
        ASSERT_EQ(r.exitCode, 0u);

        std::vector<std::string> lines = ReadLines(result);
        ASSERT_EQ(lines.size(), names.size() + 1);
        for (const std::string& line : lines) {
            const std::string name = line.substr(0, line.find(' '));
            const std::string file = line.substr(line.find(' ') + 1);
            const bool planted = _strnicmp(file.c_str(), app.path().c_str(), app.path().size()) == 0 ||
                                 _strnicmp(file.c_str(), current.path().c_str(), current.path().size()) == 0;
            const bool fromSystem = _strnicmp(file.c_str(), system, strlen(system)) == 0;
            const std::string stem = name.substr(0, name.size() - 4);
            if (strcmp(mode, "plain") == 0) {
                // The control: an unprotected program takes every planted one.
                EXPECT_TRUE(planted) << line;
            } else if (strcmp(mode, "older") == 0) {
                // There the program's own folder still comes first: only the
                // libraries loaded ahead are the system's. (Windows also takes
                // the current folder out of the search there; Wine keeps it
                // after SetDllDirectoryA(""), so tavtoo isn't checked.)
                if (std::find(preloaded.begin(), preloaded.end(), stem) != preloaded.end()) {
                    EXPECT_TRUE(fromSystem) << line;
                }
            } else {
                EXPECT_TRUE(fromSystem || file == "-") << line;
            }
        }
        if (strcmp(mode, "plain") == 0) {
            EXPECT_EQ(record.Loads().size(), names.size() + 1) << ::testing::PrintToString(record.Loads());
        } else if (strcmp(mode, "older") != 0) {
            EXPECT_EQ(record.Loads(), std::vector<std::string>());
        }
    }
}

// The real program through an install (with the library probe), an
// interactive run that shows a message box, and a removal.
TEST(LibraryPlanting, InstallProbeAndRemovalLoadNoPlantedLibrary) {
    // Not planted beside the programs: version (Wine's own user32 imports
    // it) and msimg32 (Wine's uxtheme loads it late, through its delay-load
    // table, which Wine resolves through the program's folder whatever the
    // program restricted). Windows takes both through the restricted search.
    const std::vector<std::string> beside = {"uxtheme", "propsys", "cryptbase", "dwmapi", "comctl32", "tavplant"};
    std::vector<std::string> inCurrent = beside;
    inCurrent.push_back("version");

    const std::string source = CopyRelease("C:\\src");
    // The probe: a library every system has, and one that only the planted
    // folders hold.
    WriteFileText(source + "\\TavUnInst.log", ReadFileText(source + "\\TavUnInst.log") +
                                                  "\r\nFile Copy ind: uxtheme.dll\r\nFile Copy ind: tavplant.dll\r\n");
    TempFolder current;
    std::string temp = TempPath();
    temp.pop_back();  // its trailing backslash
    PlantLibraries(source, beside);
    PlantLibraries(current.path(), inCurrent);
    PlantLibraries(temp, beside);
    PreferPlantedLibraries prefer(inCurrent);
    PlantRecord record;

    // The control: a program that loads them by name from beside the setup
    // program takes the planted ones.
    const std::string tool = source + "\\load_libraries.exe";
    ASSERT_TRUE(CopyFileA((ToolsDir() + "\\load_libraries.exe").c_str(), tool.c_str(), FALSE));
    std::string command = "\"" + tool + "\" plain \"" + current / "control.txt" + "\"";
    for (const std::string& name : beside) command += " " + name + ".dll";
    ASSERT_EQ(RunProgram(command).exitCode, 0u);
    ASSERT_EQ(record.Loads().size(), beside.size()) << ::testing::PrintToString(record.Loads());
    record.Clear();
    DeleteFileA(tool.c_str());

    RunOptions options;
    options.workingFolder = current.path();
    RunResult install = RunProgram("\"" + source + "\\setup.exe\" -s", options);
    ASSERT_TRUE(install.finished);
    EXPECT_EQ(install.exitCode, 0u);
    const std::string dir = DefaultInstallDir();
    EXPECT_TRUE(FileExists(dir + "\\Tavlo6.exe"));
    EXPECT_TRUE(FileExists(dir + "\\tavplant.dll")) << "the system lacks it";
    EXPECT_FALSE(FileExists(dir + "\\uxtheme.dll")) << "the system has it";

    // Same version again, interactive: the version question, answered No.
    options.answers = {IDNO};
    RunResult asked = RunProgram("\"" + source + "\\setup.exe\"", options);
    ASSERT_TRUE(asked.finished);
    ASSERT_EQ(asked.dialogs.size(), 1u);
    EXPECT_EQ(asked.exitCode, 1602u);

    const std::string uninstaller = dir + "\\TavUnInst.exe";
    UninstallRun removal = RunUninstaller("\"" + uninstaller + "\"", current.path(), {IDYES, IDOK});
    ExpectCompleteRun(removal, uninstaller, false);
    EXPECT_FALSE(FolderExists(dir));

    EXPECT_EQ(record.Loads(), std::vector<std::string>());
}

}  // namespace
