// The bundle loader: checks the payload appended to its own file, unpacks
// it into a new private folder, runs the setup.exe in it with the loader's
// arguments and ends with its exit code (bundle_format.h has the format).
//
// Built without the C run-time's start-up code: that code imports ANSI
// functions and would run before the library search is restricted. So the
// loader has no objects built before its entry point, and ends with
// ExitProcess.
#include <windows.h>

#include <cwchar>
#include <string>

#include "loader/leftover_folders.h"
#include "loader/loader_command_line.h"
#include "loader/loader_exit_codes.h"
#include "loader/loader_language.h"
#include "loader/loader_log.h"
#include "loader/loader_text_ids.h"
#include "loader/own_seal.h"
#include "loader/payload_check.h"
#include "loader/payload_unpack.h"
#include "loader/progress_window.h"
#include "loader/relative_files.h"
#include "loader/setup_start.h"
#include "loader/unpack_folder.h"
#include "loader/window_calls.h"
#include "platform/handles.h"
#include "platform/library_fault.h"
#include "platform/system_library.h"

namespace loader {

namespace {

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0) return std::wstring();
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring CurrentFolder() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD n = size ? GetCurrentDirectoryW(size, &folder[0]) : 0;
    folder.resize(n < size ? n : 0);
    return folder;
}

// The temporary folder, full and ending in "\"; empty when the system has
// none that fits a path buffer. (GetTempPathW fails, or gives more than
// MAX_PATH, for a TMP too long, and TMP comes from HKCU\Environment, which
// the person's own programs can write; an empty parent would make the
// folder in the current one.)
std::wstring TemporaryFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return std::wstring();
    const std::wstring path(temp, n);
    const bool full = (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') || path.rfind(L"\\\\", 0) == 0;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (!full || path.back() != L'\\' || attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::wstring();
    return path;
}

std::wstring Number(unsigned long long value) {
    wchar_t text[24];
    _snwprintf(text, 24, L"%I64u", value);
    text[23] = L'\0';
    return text;
}

// A message box in the run's language; in one read right to left it is
// mirrored, set right-aligned and read from the right, as that language's
// own message boxes are.
void Tell(const LoaderOptions& options, const std::wstring& text, UINT icon) {
    if (options.silent) return;
    const WindowCalls* calls = LoadWindowCalls();
    if (calls == nullptr) return;
    UINT style = MB_OK | icon | MB_SETFOREGROUND;
    if (LoaderReadsRightToLeft()) {
        calls->SetProcessDefaultLayout(LAYOUT_RTL);
        style |= MB_RTLREADING | MB_RIGHT;
    }
    calls->MessageBoxW(nullptr, text.c_str(), LoaderText(IDS_LOADER_CAPTION).c_str(), style);
}

int Damaged(const LoaderOptions& options, const std::wstring& why) {
    WriteLogLine(L"bundle: the download is damaged: " + why + L"; nothing unpacked");
    Tell(options, LoaderText(IDS_LOADER_DAMAGED), MB_ICONERROR);
    return kExitDamagedDownload;
}

// what: the run log's words for what failed, shown as they are (as a
// technical detail beside the folder). shownFolder: the folder as the
// message names it, when not folder itself.
int Unpacked(UnpackResult result, const LoaderOptions& options, const std::wstring& what,
             const std::wstring& folder, const std::wstring* shownFolder = nullptr) {
    if (result == UnpackResult::kDamaged) {
        WriteLogLine(L"bundle: the download is damaged (" + what + L"); nothing installed");
        Tell(options, LoaderText(IDS_LOADER_DAMAGED), MB_ICONERROR);
        return kExitDamagedDownload;
    }
    WriteLogLine(L"bundle: unpacking into " + folder + L" FAILED: " + what);
    Tell(options, FillIn(LoaderText(IDS_LOADER_UNPACK_FAILED), {shownFolder ? *shownFolder : folder, what}),
         MB_ICONERROR);
    return kExitUnpackFailed;
}

std::wstring ErrorText(DWORD error) { return L"error " + Number(error); }

// Once every byte unpacked was hashed and the digest matched.
void LogChecked(const PayloadPlace& place) {
    WriteLogLine(L"bundle: payload checked: " + Number(place.size) + L" bytes, SHA-256 as sealed in the program");
}

// The unpack folder while it exists, for the clean-up of a library fault
// (plain values: no object is built before the entry point).
HANDLE g_heldFolder = nullptr;
const wchar_t* g_folderPath = nullptr;

// Empties the folder through its handle, lets it go and deletes it; true
// when it is gone. (The holding handle has no delete access, see
// MakePrivateFolder, and shares none: the folder is opened once more.)
bool RemoveUnpackFolder(platform::KernelHandle* held, const std::wstring& folder) {
    g_heldFolder = nullptr;
    g_folderPath = nullptr;
    EmptyHeldFolder(held->get());
    held->reset();
    // Wine keeps an ended process's current folder open for a moment (shared
    // for reading and writing only): the folder is tried again meanwhile.
    for (int attempt = 0;; ++attempt) {
        if (RemoveTree(folder) && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
        if (attempt == 30) return false;
        Sleep(100);
    }
}

void RemoveFolderOnFault() {
    if (g_heldFolder == nullptr || g_folderPath == nullptr) return;
    EmptyHeldFolder(g_heldFolder);
    CloseHandle(g_heldFolder);
    RemoveDirectoryW(g_folderPath);
}

int Extract(HANDLE file, const PayloadPlace& place, const LoaderOptions& options) {
    const std::wstring& folder = options.extractFolder;
    // A link or junction would send every file elsewhere: refused before
    // anything is written.
    if (IsLink(folder))
        return Unpacked(UnpackResult::kWriteFailed, options, L"it is a link or junction", folder);
    PrivateFolderSecurity security(FolderAccess::kEveryoneReads, true);
    // Folders made by an elevated run get their own access list: one
    // inheriting from C:\ could be changed by any signed-in person before
    // an administrator runs the setup.exe in it.
    const bool elevated = RunsElevated();
    if (elevated) WriteLogLine(L"bundle: folders made for the setup files get the access " + security.Text());
    if (!MakeFolderChain(folder, elevated ? &security : nullptr))
        return Unpacked(UnpackResult::kWriteFailed, options, L"no such folder can be made", folder);
    // Held while the files are written: it can't be swapped for a link now.
    DWORD error = 0;
    platform::KernelHandle held = OpenRelative(nullptr, folder, OpenKind::kFolder, FILE_LIST_DIRECTORY,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, &error);
    BY_HANDLE_FILE_INFORMATION info;
    if (!held || !GetFileInformationByHandle(held.get(), &info) || IsLink(folder) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return Unpacked(UnpackResult::kWriteFailed, options, L"it can't be held: " + ErrorText(error), folder);
    std::wstring what;
    const UnpackResult result = UnpackPayload(file, place, folder, true, nullptr, nullptr, &what);
    if (result != UnpackResult::kDone) return Unpacked(result, options, what, folder);
    LogChecked(place);
    WriteLogLine(L"bundle: unpacked into " + folder);
    return 0;
}

int RunLoader() {
    const std::wstring bundle = ModulePath();
    const LoaderOptions options = ReadLoaderCommandLine(GetCommandLineW(), CurrentFolder());
    StartLog(options.logPath);
    WriteLogLine(L"bundle: Tavelon 6 setup download " + bundle);
    const platform::LanguageChoice language = ChooseLoaderLanguage(options.languageCode, GetUserDefaultUILanguage());

    // What the payload must be comes from the image in memory alone; the
    // file is read again by name, and whatever has that name now is only
    // accepted when it matches.
    ExpectedPayload expected;
    if (!ReadOwnSeal(&expected)) return Damaged(options, L"the program holds no sealed payload");
    // Read-only sharing. The payload is checked as it is unpacked, each
    // byte read once: a file server need not honour the sharing, and a
    // check before the unpacking would say nothing of a second read.
    platform::KernelHandle file(CreateFileW(bundle.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    PayloadPlace place;
    std::wstring why = L"the download can't be opened";
    if (!file || !FindPayload(file.get(), expected, &place, &why)) return Damaged(options, why);

    if (options.extract) return Extract(file.get(), place, options);

    const std::wstring temp = TemporaryFolder();
    if (temp.empty()) {
        const std::wstring shown = LoaderText(IDS_LOADER_TEMPORARY_FOLDER);
        return Unpacked(UnpackResult::kWriteFailed, options,
                        L"there is no temporary folder: TMP or TEMP is missing, not a folder or too long",
                        L"the temporary folder", &shown);
    }
    for (const std::wstring& left : RemoveLeftoverFolders(temp))
        WriteLogLine(L"bundle: removed " + left + L", left by a setup download that was ended");

    const bool elevated = RunsElevated();
    PrivateFolderSecurity security(FolderAccess::kPrivate, elevated);
    DWORD error = 0;
    platform::KernelHandle held;
    const std::wstring folder = MakePrivateFolder(temp, RandomFolderName, nullptr, &security, &held, &error);
    if (folder.empty()) return Unpacked(UnpackResult::kWriteFailed, options, ErrorText(error), temp);
    g_heldFolder = held.get();
    g_folderPath = folder.c_str();
    WriteLogLine(L"bundle: made " + folder + L" with the access " + security.Text() +
                 (elevated ? L" (administrator rights)" : L" (without administrator rights)"));
    UnpackResult result = UnpackResult::kDone;
    std::wstring what;
    if (!WriteMarker(held.get(), &error)) {
        result = UnpackResult::kWriteFailed;
        what = L"can't write its marker: " + ErrorText(error);
    }
    if (result == UnpackResult::kDone) {
        ProgressWindow window(GetModuleHandleW(nullptr));
        result = UnpackPayload(file.get(), place, folder, false, options.quiet ? nullptr : UpdateProgressWindow,
                               &window, &what);
    }
    file.reset();
    // setup.exe is held from here until it has ended: nobody can replace,
    // rename or delete it between its writing and its start, or while it
    // runs.
    platform::KernelHandle setup;
    if (result == UnpackResult::kDone) {
        setup = HoldFile(held.get(), L"setup.exe", &error);
        if (!setup) {
            result = UnpackResult::kWriteFailed;
            what = L"setup.exe can't be held: " + ErrorText(error);
        }
    }
    if (result != UnpackResult::kDone) {
        RemoveUnpackFolder(&held, folder);
        return Unpacked(result, options, what, folder);
    }
    LogChecked(place);
    const std::wstring setupArguments = SetupArguments(options, language.code);
    WriteLogLine(L"bundle: unpacked into " + folder + L"; starting setup.exe " + setupArguments);

    DWORD exitCode = 0;
    int code;
    if (RunUnpackedSetup(folder, setupArguments, bundle, &exitCode, &error)) {
        WriteLogLine(L"bundle: setup.exe ended with " + Number(exitCode));
        code = static_cast<int>(exitCode);
    } else {
        WriteLogLine(L"bundle: setup.exe could not be started: error " + Number(error));
        Tell(options, LoaderText(IDS_LOADER_NOT_STARTED), MB_ICONERROR);
        code = kExitUnpackFailed;
    }
    setup.reset();
    if (RemoveUnpackFolder(&held, folder))
        WriteLogLine(L"bundle: removed " + folder);
    else
        WriteLogLine(L"bundle: could not remove all of " + folder);
    return code;
}

}  // namespace

}  // namespace loader

// The process's entry point (named to the linker in CMakeLists.txt). The
// system calls it with a stack aligned to 4 bytes only, hence the
// realignment.
extern "C" __attribute__((force_align_arg_pointer)) void LoaderEntry() {
    // Only the system folder is searched for libraries, also on systems
    // without SetDefaultDllDirectories (platform/system_library.h).
    platform::RestrictLibrarySearch();
    platform::SetLibraryFaultExit(loader::kExitUnpackFailed, loader::RemoveFolderOnFault);
    ExitProcess(static_cast<UINT>(loader::RunLoader()));
}
