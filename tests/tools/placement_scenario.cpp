// One install of a generated placement scenario, recorded for comparison:
//   placement_scenario SEED MODE RECORD
// SEED picks the scenario (0 is a folder made after its files): a manifest mixing every entry kind, source files
// with their times and attributes, and what the install folder holds before
// (an earlier install, files of colliding names, a read-only and a hidden
// one, a folder where a file goes, a file held open). MODE is "workers"
// (setup.exe -s, as a person runs it) or "inorder" (setup.exe -s -log, which
// places in the manifest's order on one thread). RECORD (a Windows path)
// gets what the install left: the exit code, the install folder's tree
// (names, bytes, times, attributes), the install log, the restart's pending
// operations, the registration, the program group, and the tree again after
// a restart; RECORD.runlog gets the run log of an in-order run. Run in a
// fresh prefix (tools/fuzz-placement runs the two modes and compares).
// TAVELON_SCENARIO_RELEASE, when set, names another release folder to take
// setup.exe and the product from.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "installation.h"
#include "process_runner.h"
#include "sandbox.h"
#include "platform/processes.h"
#include "platform/wide_text.h"

using namespace testing_support;

namespace {

// A small generator of its own, so that a seed gives the same scenario with
// every compiler and library.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<uint32_t>(m_state >> 11);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T, size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(static_cast<int>(N))];
    }

private:
    uint64_t m_state;
};

const char kSourceDir[] = "C:\\src";
const char kEarlierDir[] = "C:\\earlier";
const char kRunLog[] = "C:\\scenario-run.log";

// The source files a manifest may name (a folder part is a folder of the
// source); gone.txt and the system's libraries are names without a file.
const char* const kSourceFiles[] = {"a.txt",      "b.txt",     "c.txt",     "late\\c.dat", "late\\d.dat",
                                    "sub\\e.txt", "sub\\f.bin", "x64.dll",  "tavnolib.dll"};
const char* const kCopyNames[] = {"a.txt",      "b.txt",      "c.txt", "late\\c.dat", "late\\d.dat", "sub\\e.txt",
                                  "sub\\f.bin", "gone.txt",   "A.TXT", "sub",         "readme.txt",  "x64.dll",
                                  "late\\.\\d.dat"};
const char* const kPatterns[] = {"*.txt", "late\\*.dat", "sub\\*", "*.none", "late\\*", "*.dll", "?.txt", "sub\\*.txt",
                                 "many\\*", "many\\m1*"};
const char* const kTargets[] = {"a.txt",     "b.txt",     "r.txt",     "late\\r.dat", "a.txt.old",
                                "b.txt.new", "sub\\e.txt", "A.TXT",    "late",        "new\\n.txt",
                                "c.txt"};
const char* const kLibraries[] = {"tavnolib.dll", "version.dll", "kernel32.dll"};
const char* const kFolders[] = {"late", "sub", "a.txt", "late\\deeper", "sub\\inner", "new", "r.txt", "many"};
// A folder of many files, enough to fill the workers' queue.
constexpr int kManyFiles = 30;
// Names an earlier install may have left in the folder.
const char* const kPlanted[] = {"a.txt",      "b.txt",     "c.txt",     "r.txt",         "late\\c.dat",
                                "sub\\e.txt", "a.txt.old", "b.txt.new", "many\\m05.dat", "many\\m17.dat"};

struct Scenario {
    std::vector<std::string> manifest;
    bool earlierInstall = false;
    std::vector<std::string> planted;  // files below the install folder, before the run
    std::string readOnly, hidden;      // of the planted ones
    std::string folderInPlace;         // a folder made where a file may go
    std::string heldOpen;              // a planted file held open during the run
    bool heldMovable = false;          // held with delete sharing: it can be moved aside
    std::vector<std::string> readOnlySources, hiddenSources;
};

std::string ArgumentOf(Random& random) {
    switch (random.Below(3)) {
    case 0: return random.Pick(kCopyNames);
    case 1: return random.Pick(kPatterns);
    default: {
        // Spaces around ">" are cut.
        const char* spaces[] = {">", " > ", "  >"};
        return std::string(random.Pick(kCopyNames)) + random.Pick(spaces) + random.Pick(kTargets);
    }
    }
}

// Seed 0: a release whose author put a folder after its files, into a
// fresh install folder. In the manifest's order the copy finds no folder.
Scenario FolderAfterItsFiles() {
    Scenario s;
    s.manifest = {"File Copy: Tavlo6.exe", "File Copy: TavUnInst.exe", "File Copy: readme.txt",
                  "File Copy: late\\*.dat", "Make Dir: late"};
    return s;
}

Scenario Generate(uint64_t seed) {
    if (seed == 0) return FolderAfterItsFiles();
    Random random(seed);
    Scenario s;
    const int entries = 3 + random.Below(12);
    for (int i = 0; i < entries; ++i) {
        const int kind = random.Below(100);
        if (kind < 40) {
            s.manifest.push_back("File Copy: " + ArgumentOf(random));
        } else if (kind < 48) {
            s.manifest.push_back("File Copy x64: " + (random.Chance(60) ? std::string("x64.dll") : ArgumentOf(random)));
        } else if (kind < 55) {
            const std::string library = random.Pick(kLibraries);
            s.manifest.push_back("File Copy ind: " + (random.Chance(70) ? library : library + " > lib.dll"));
        } else if (kind < 62) {
            s.manifest.push_back("File Overwrite: " + ArgumentOf(random));
        } else if (kind < 69) {
            s.manifest.push_back("File Del: " + std::string(random.Chance(50) ? random.Pick(kCopyNames) : random.Pick(kPatterns)));
        } else if (kind < 90) {
            s.manifest.push_back("Make Dir: " + std::string(random.Pick(kFolders)));
        } else {
            // A folder's files before the folder, as a release's author may
            // write it.
            const char* folders[] = {"late", "sub", "many"};
            const std::string folder = random.Pick(folders);
            s.manifest.push_back("File Copy: " + folder + "\\*");
            s.manifest.push_back("Make Dir: " + folder);
        }
    }
    // The product and its uninstaller, mostly; without the uninstaller the
    // install makes no shortcuts and fails.
    for (const char* name : {"Tavlo6.exe", "TavUnInst.exe"})
        if (random.Chance(88))
            s.manifest.insert(s.manifest.begin() + random.Below(static_cast<int>(s.manifest.size()) + 1),
                              std::string("File Copy: ") + name);

    // Often the folders come first, as in a careful release, so that an
    // install may succeed and a single failed entry decides the exit code.
    // Drawn apart, so that the rest of a seed's scenario stays as it was.
    Random careful(seed ^ 0x5DEECE66Dull);
    if (careful.Chance(40))
        s.manifest.insert(s.manifest.begin(), {"Make Dir: late", "Make Dir: sub", "Make Dir: many", "Make Dir: new"});
    s.earlierInstall = random.Chance(40);
    for (const char* name : kPlanted)
        if (random.Chance(30)) s.planted.push_back(name);
    if (!s.planted.empty()) {
        if (random.Chance(40)) s.readOnly = s.planted[random.Below(static_cast<int>(s.planted.size()))];
        if (random.Chance(25)) s.hidden = s.planted[random.Below(static_cast<int>(s.planted.size()))];
        if (random.Chance(40)) {
            s.heldOpen = s.planted[random.Below(static_cast<int>(s.planted.size()))];
            s.heldMovable = random.Chance(50);
        }
    }
    if (random.Chance(25)) {
        const char* places[] = {"b.txt", "r.txt", "late\\r.dat", "c.txt", "many\\m11.dat"};
        s.folderInPlace = random.Pick(places);
        s.planted.erase(std::remove(s.planted.begin(), s.planted.end(), s.folderInPlace), s.planted.end());
        if (s.readOnly == s.folderInPlace) s.readOnly.clear();
        if (s.hidden == s.folderInPlace) s.hidden.clear();
        if (s.heldOpen == s.folderInPlace) s.heldOpen.clear();
    }
    for (const char* name : kSourceFiles) {
        if (random.Chance(12)) s.readOnlySources.push_back(name);
        if (random.Chance(8)) s.hiddenSources.push_back(name);
    }
    return s;
}

// 2005-01-01 plus hours: times no run makes.
FILETIME FixedTime(int hours) {
    SYSTEMTIME base = {2005, 1, 0, 1, 0, 0, 0, 0};
    FILETIME time;
    SystemTimeToFileTime(&base, &time);
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    value.QuadPart += static_cast<ULONGLONG>(hours) * 36000000000ull;
    time.dwLowDateTime = value.LowPart;
    time.dwHighDateTime = value.HighPart;
    return time;
}

bool WriteFileAt(const std::string& path, const std::string& bytes, const FILETIME& time) {
    HANDLE file = CreateFileW(platform::Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    return ok;
}

void MakeFolderFor(const std::string& path) {
    for (size_t i = path.find('\\', 3); i != std::string::npos; i = path.find('\\', i + 1))
        CreateDirectoryW(platform::Wide(path.substr(0, i)).c_str(), nullptr);
}

void AddAttribute(const std::string& path, DWORD attribute) {
    const DWORD attributes = GetFileAttributesW(platform::Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(platform::Wide(path).c_str(), attributes | attribute);
}

std::string Content(uint64_t seed, const std::string& name, const char* kind) {
    Random random(seed ^ std::hash<std::string>()(name + kind));
    std::string text = std::string(kind) + " " + name + "\r\n";
    const int length = random.Below(4) == 0 ? 0 : random.Below(3000);
    for (int i = 0; i < length; ++i) text += static_cast<char>('a' + random.Below(26));
    return text;
}

void PrepareSource(uint64_t seed, const Scenario& s, const std::string& release) {
    CopyTree(release, kSourceDir);
    std::string manifest;
    for (const std::string& line : s.manifest) manifest += line + "\r\n";
    WriteFileAt(std::string(kSourceDir) + "\\TavUnInst.log", manifest, FixedTime(0));
    int hour = 1;
    for (const char* name : kSourceFiles) {
        const std::string path = std::string(kSourceDir) + "\\" + name;
        MakeFolderFor(path);
        WriteFileAt(path, Content(seed, name, "source"), FixedTime(hour++));
    }
    for (int i = 0; i < kManyFiles; ++i) {
        char name[32];
        snprintf(name, sizeof name, "many\\m%02d.dat", i);
        const std::string path = std::string(kSourceDir) + "\\" + name;
        MakeFolderFor(path);
        WriteFileAt(path, Content(seed, name, "source"), FixedTime(hour++));
    }
    for (const std::string& name : s.readOnlySources) AddAttribute(std::string(kSourceDir) + "\\" + name, FILE_ATTRIBUTE_READONLY);
    for (const std::string& name : s.hiddenSources) AddAttribute(std::string(kSourceDir) + "\\" + name, FILE_ATTRIBUTE_HIDDEN);
}

void PrepareInstallFolder(uint64_t seed, const Scenario& s, const std::string& dir) {
    int hour = 100;
    for (const std::string& name : s.planted) {
        const std::string path = dir + "\\" + name;
        MakeFolderFor(path);
        WriteFileAt(path, Content(seed, name, "earlier"), FixedTime(hour++));
    }
    if (!s.folderInPlace.empty()) {
        const std::string folder = dir + "\\" + s.folderInPlace;
        MakeFolderFor(folder);
        CreateDirectoryW(platform::Wide(folder).c_str(), nullptr);
        WriteFileAt(folder + "\\someone's.txt", "a file of someone's", FixedTime(hour++));
    }
    if (!s.readOnly.empty()) AddAttribute(dir + "\\" + s.readOnly, FILE_ATTRIBUTE_READONLY);
    if (!s.hidden.empty()) AddAttribute(dir + "\\" + s.hidden, FILE_ATTRIBUTE_HIDDEN);
}

uint64_t Fnv(const std::string& bytes) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::string ReadAll(const std::string& path) {
    HANDLE file = CreateFileW(platform::Wide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<unreadable>";
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

// The tree below folder, one line an entry, sorted. A time the scenario set
// is shown; one the run made (the install log, a copy made now) is "new".
void RecordTree(const std::string& folder, const std::string& prefix, const FILETIME& start,
                std::vector<std::string>* lines) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(platform::Wide(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = platform::Narrow(found.cFileName);
        if (name == "." || name == "..") continue;
        const std::string relative = prefix + name;
        char line[512];
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            snprintf(line, sizeof line, "%s\\", relative.c_str());
            lines->push_back(line);
            RecordTree(folder + "\\" + name, relative + "\\", start, lines);
            continue;
        }
        const std::string bytes = ReadAll(folder + "\\" + name);
        char time[32] = "new";
        if (CompareFileTime(&found.ftLastWriteTime, &start) < 0)
            snprintf(time, sizeof time, "%08lx%08lx", found.ftLastWriteTime.dwHighDateTime,
                     found.ftLastWriteTime.dwLowDateTime);
        snprintf(line, sizeof line, "%s attributes %04lx size %lu bytes %016llx time %s", relative.c_str(),
                 found.dwFileAttributes, found.nFileSizeLow, static_cast<unsigned long long>(Fnv(bytes)), time);
        lines->push_back(line);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(lines->begin(), lines->end());
}

std::string RegistryDword(const char* key, const char* value) {
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
        return "none";
    return std::to_string(data);
}

// The run log without its times and process ids.
std::string RunLogLines() {
    std::string out;
    for (const std::string& line : ReadLines(kRunLog)) {
        const size_t bracket = line.find("] ");
        out += (bracket == std::string::npos ? line : line.substr(bracket + 2)) + "\n";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (strcmp(argv[2], "workers") != 0 && strcmp(argv[2], "inorder") != 0)) {
        fprintf(stderr, "usage: placement_scenario SEED workers|inorder RECORD\n");
        return 2;
    }
    const uint64_t seed = strtoull(argv[1], nullptr, 10);
    const bool inOrder = strcmp(argv[2], "inorder") == 0;
    const std::string recordPath = argv[3];
    const char* releaseOverride = getenv("TAVELON_SCENARIO_RELEASE");
    const std::string release = releaseOverride != nullptr && *releaseOverride ? releaseOverride : ReleaseDir();
    const Scenario s = Generate(seed);
    const std::string dir = DefaultInstallDir();
    FILETIME start;
    GetSystemTimeAsFileTime(&start);

    std::string record = "scenario " + std::to_string(seed) + "\nmanifest:\n";
    for (const std::string& line : s.manifest) record += "  " + line + "\n";
    record += std::string("earlier install: ") + (s.earlierInstall ? "yes" : "no") + "\nplanted:";
    for (const std::string& name : s.planted) record += " " + name;
    record += "\nread-only " + s.readOnly + ", hidden " + s.hidden + ", folder in place " + s.folderInPlace +
              ", held open " + s.heldOpen + (s.heldMovable ? " (movable)" : "") + "\n";

    if (s.earlierInstall) {
        CopyTree(release, kEarlierDir);
        record += "earlier install exit " + std::to_string(RunSetup(kEarlierDir, "-s").exitCode) + "\n";
    }
    PrepareSource(seed, s, release);
    PrepareInstallFolder(seed, s, dir);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (!s.heldOpen.empty())
        held = CreateFileW(platform::Wide(dir + "\\" + s.heldOpen).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | (s.heldMovable ? FILE_SHARE_DELETE : 0), nullptr, OPEN_EXISTING, 0,
                           nullptr);
    std::vector<std::string> before;
    RecordTree(dir, "", start, &before);
    record += "before:\n";
    for (const std::string& line : before) record += "  " + line + "\n";

    RunOptions options;
    options.timeoutMs = 120000;
    std::string command = "\"" + std::string(kSourceDir) + "\\setup.exe\" -s";
    if (inOrder) command += std::string(" -log ") + kRunLog;
    const RunResult run = RunProgram(command, options);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

    record += "exit " + std::string(run.finished ? std::to_string(run.exitCode) : "none: killed after its time-out") + "\n";
    std::vector<std::string> tree;
    RecordTree(dir, "", start, &tree);
    record += "tree:\n";
    for (const std::string& line : tree) record += "  " + line + "\n";
    record += "install log:\n" + ReadFileText(dir + "\\TavUnInst.log") + "\n";
    record += "pending operations:\n";
    for (const std::string& operation : PendingFileOperations()) record += "  \"" + operation + "\"\n";
    const char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavelon 6";
    record += "registered: " + RegValue(HKEY_LOCAL_MACHINE, kUninstall, "UninstallString") + ", size " +
              RegistryDword(kUninstall, "EstimatedSize") + " KB\n";
    record += "program group:";
    for (const std::string& name : ListFolder(ShellFolder("Common Programs") + "\\Tavelon 6")) record += " " + name;
    record += "\n";

    // Wine's start-up processing carries out the operations left for the
    // restart.
    platform::KernelHandle wineboot = platform::StartProcess(nullptr, "wineboot.exe -r");
    if (wineboot) WaitForSingleObject(wineboot.get(), 60000);
    tree.clear();
    RecordTree(dir, "", start, &tree);
    record += "tree after the restart:\n";
    for (const std::string& line : tree) record += "  " + line + "\n";

    WriteFileText(recordPath, record);
    if (inOrder) WriteFileText(recordPath + ".runlog", RunLogLines());
    return 0;
}
