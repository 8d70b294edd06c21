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
// checked instead: on Windows it is what keeps them out. The window, COM and
// shell libraries that setup.exe loads at their first use are planted
// beside it too: its start-up no longer looks for them.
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

// The library names of an executable's import table, or of its late-loading
// (delay-import) records, read from the file; "?" for a table that can't be
// read. With functions, the functions imported by name are added there as
// "library!function"; with slots, the late-loading functions' address
// slots as the file holds them. GNU ld leaves the header's delay-import entry empty,
// so the late-loading records are found by their shape among the sections'
// bytes: eight 32-bit fields, the first 1 (addresses relative to the
// image), the second the address of a name ending in ".dll", then the
// module handle's slot, the address table and the name table, none 0, and
// a time stamp of 0 last.
std::vector<std::string> ImportedLibraries(const std::string& path, bool delayed,
                                           std::vector<std::string>* functions = nullptr,
                                           std::vector<DWORD>* slots = nullptr) {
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
    auto dword = [&](size_t offset) { return fits(offset, 4) ? *reinterpret_cast<const DWORD*>(base + offset) : 0; };
    // The names of the functions of a name table.
    auto addFunctions = [&](const std::string& library, DWORD table) {
        for (size_t thunk = offsetOf(table); thunk != 0 && fits(thunk, sizeof(DWORD)); thunk += sizeof(DWORD)) {
            const DWORD value = dword(thunk);
            if (value == 0) break;
            if (value & IMAGE_ORDINAL_FLAG32) continue;  // by number: no name to judge
            functions->push_back(library + "!" + nameAt(value + 2));  // after the hint
        }
    };

    std::vector<std::string> names;
    if (delayed) {
        for (WORD i = 0; i < sectionCount; ++i) {
            const size_t begin = sections[i].PointerToRawData;
            for (size_t at = begin; at + 32 <= begin + sections[i].SizeOfRawData && fits(at, 32); at += 4) {
                if (dword(at) != 1 || dword(at + 28) != 0 || dword(at + 8) == 0 || dword(at + 12) == 0 ||
                    dword(at + 16) == 0 || offsetOf(dword(at + 4)) == 0)
                    continue;
                const std::string name = nameAt(dword(at + 4));
                if (name.size() < 5 || name.size() > 64 || _stricmp(name.c_str() + name.size() - 4, ".dll") != 0)
                    continue;
                names.push_back(name);
                if (functions != nullptr) addFunctions(name, dword(at + 16));
                // Each function's address slot holds, until its first call,
                // the address of the code that loads the library: a slot
                // the linker left at 0 would be a call to address 0.
                const size_t names = offsetOf(dword(at + 16));
                const size_t addresses = offsetOf(dword(at + 12));
                if (slots != nullptr && (names == 0 || addresses == 0)) slots->push_back(0);
                for (size_t i = 0; slots != nullptr && names != 0 && addresses != 0 && dword(names + 4 * i) != 0; ++i)
                    slots->push_back(dword(addresses + 4 * i));
            }
        }
        return names;
    }
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return names;
    for (size_t entry = offsetOf(directory.VirtualAddress); entry != 0 && fits(entry, sizeof(IMAGE_IMPORT_DESCRIPTOR));
         entry += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + entry);
        if (descriptor->Name == 0) return names;  // the zeroed entry that ends the table
        names.push_back(nameAt(descriptor->Name));
        if (functions != nullptr)
            addFunctions(names.back(), descriptor->OriginalFirstThunk != 0 ? descriptor->OriginalFirstThunk
                                                                           : descriptor->FirstThunk);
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
    // Those loaded at their first use (through the program's own loading
    // hook, from the system folder) are known ones as well, and each of
    // their functions' slots leads to its loading code.
    std::vector<DWORD> slots;
    const std::vector<std::string> late = ImportedLibraries(program, true, nullptr, &slots);
    EXPECT_GT(slots.size(), 10u);
    EXPECT_EQ(std::count(slots.begin(), slots.end(), 0u), 0) << "slots left at 0";
    EXPECT_NE(std::find_if(late.begin(), late.end(),
                           [](const std::string& n) { return _stricmp(n.c_str(), "user32.dll") == 0; }),
              late.end())
        << "the late-loading records were found";
    for (const std::string& name : late) EXPECT_TRUE(IsKnownLibrary(name)) << name;
}

// Every text the program passes to Windows goes through the wide functions:
// the ANSI ones lose each character outside the system's code page. The
// C run-time library's own functions don't count.
TEST(LibraryPlanting, ImportTableHoldsNoAnsiTextFunction) {
    std::vector<std::string> functions;
    ImportedLibraries(ReleaseDir() + "\\setup.exe", false, &functions);
    ImportedLibraries(ReleaseDir() + "\\setup.exe", true, &functions);
    EXPECT_NE(std::find(functions.begin(), functions.end(), "KERNEL32.dll!CreateFileW"), functions.end())
        << "the functions were read";
    EXPECT_NE(std::find(functions.begin(), functions.end(), "user32.dll!CreateWindowExW"), functions.end())
        << "the late-loading functions were read";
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
    // it), msimg32 and ole32 (Wine's uxtheme and imm32 load them late,
    // through their delay-load tables, which Wine resolves through the
    // program's folder whatever the program restricted). Windows takes
    // version and msimg32 through the restricted search, and ole32 is one
    // of its known DLLs.
    const std::vector<std::string> beside = {"uxtheme", "propsys", "cryptbase", "dwmapi",  "comctl32",
                                             "tavplant", "user32", "gdi32",     "oleaut32", "shell32"};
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
