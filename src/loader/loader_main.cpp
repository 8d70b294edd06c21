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

#include "loader/loader_command_line.h"
#include "loader/loader_exit_codes.h"
#include "loader/loader_log.h"
#include "loader/payload_check.h"
#include "loader/payload_unpack.h"
#include "loader/progress_window.h"
#include "loader/setup_start.h"
#include "loader/unpack_folder.h"
#include "loader/window_calls.h"
#include "platform/handles.h"

namespace loader {

namespace {

constexpr wchar_t kCaption[] = L"Tavelon Setup";
constexpr wchar_t kDamagedText[] =
    L"The download is damaged; please download it again from http://www.orvane.example";

// Only the system folder is searched for libraries (known DLLs are the
// only imports; anything loaded later comes from there).
void RestrictLibrarySearch() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    using SetDirectories = BOOL(WINAPI*)(DWORD);
    auto setDefault = reinterpret_cast<SetDirectories>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    // Older systems: at least not the current folder.
    SetDllDirectoryW(L"");
}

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

std::wstring Number(unsigned long long value) {
    wchar_t text[24];
    _snwprintf(text, 24, L"%I64u", value);
    text[23] = L'\0';
    return text;
}

void Tell(const LoaderOptions& options, const std::wstring& text, UINT icon) {
    if (options.silent) return;
    if (const WindowCalls* calls = LoadWindowCalls())
        calls->MessageBoxW(nullptr, text.c_str(), kCaption, MB_OK | icon | MB_SETFOREGROUND);
}

int Unpacked(UnpackResult result, const LoaderOptions& options, const std::wstring& what,
             const std::wstring& folder) {
    if (result == UnpackResult::kDamaged) {
        WriteLogLine(options.logPath, L"bundle: the download is damaged (" + what + L"); nothing installed");
        Tell(options, kDamagedText, MB_ICONERROR);
        return kExitDamagedDownload;
    }
    WriteLogLine(options.logPath, L"bundle: unpacking into " + folder + L" FAILED: " + what);
    Tell(options, L"The setup files could not be unpacked into " + folder + L" (" + what + L").", MB_ICONERROR);
    return kExitUnpackFailed;
}

int RunLoader() {
    const std::wstring bundle = ModulePath();
    const LoaderOptions options = ReadLoaderCommandLine(GetCommandLineW(), CurrentFolder());
    WriteLogLine(options.logPath, L"bundle: Tavelon 6 setup download " + bundle);

    // Read-only sharing: nobody can change the file between the check and
    // the unpacking.
    platform::KernelHandle file(CreateFileW(bundle.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    PayloadPlace place;
    std::wstring why = L"the download can't be opened";
    if (!file || !CheckPayload(file.get(), &place, &why)) {
        WriteLogLine(options.logPath, L"bundle: the download is damaged: " + why + L"; nothing unpacked");
        Tell(options, kDamagedText, MB_ICONERROR);
        return kExitDamagedDownload;
    }
    WriteLogLine(options.logPath, L"bundle: payload checked: " + Number(place.size) + L" bytes, SHA-256 as recorded");

    std::wstring what;
    if (options.extract) {
        if (!MakeFolderChain(options.extractFolder))
            return Unpacked(UnpackResult::kWriteFailed, options, L"no such folder can be made", options.extractFolder);
        const UnpackResult result = UnpackPayload(file.get(), place, options.extractFolder, true, nullptr, nullptr, &what);
        if (result != UnpackResult::kDone) return Unpacked(result, options, what, options.extractFolder);
        WriteLogLine(options.logPath, L"bundle: unpacked into " + options.extractFolder);
        return 0;
    }

    std::wstring temp(MAX_PATH + 1, L'\0');
    const DWORD tempLength = GetTempPathW(MAX_PATH + 1, &temp[0]);
    temp.resize(tempLength <= MAX_PATH ? tempLength : 0);
    DWORD error = 0;
    const std::wstring folder = MakePrivateFolder(temp, RandomFolderName, nullptr, &error);
    if (folder.empty()) {
        wchar_t text[32];
        _snwprintf(text, 32, L"error %lu", error);
        text[31] = L'\0';
        return Unpacked(UnpackResult::kWriteFailed, options, text, temp);
    }
    UnpackResult result;
    {
        ProgressWindow window(GetModuleHandleW(nullptr));
        result = UnpackPayload(file.get(), place, folder, false, options.quiet ? nullptr : UpdateProgressWindow,
                               &window, &what);
    }
    file.reset();
    if (result != UnpackResult::kDone) {
        RemoveTree(folder);
        return Unpacked(result, options, what, folder);
    }
    WriteLogLine(options.logPath, L"bundle: unpacked into " + folder + L"; starting setup.exe " + options.setupArguments);

    DWORD exitCode = 0;
    int code;
    if (RunUnpackedSetup(folder, options.setupArguments, bundle, &exitCode, &error)) {
        WriteLogLine(options.logPath, L"bundle: setup.exe ended with " + Number(exitCode));
        code = static_cast<int>(exitCode);
    } else {
        WriteLogLine(options.logPath, L"bundle: setup.exe could not be started: error " + Number(error));
        Tell(options, L"The setup program could not be started.", MB_ICONERROR);
        code = kExitUnpackFailed;
    }
    if (RemoveTree(folder))
        WriteLogLine(options.logPath, L"bundle: removed " + folder);
    else
        WriteLogLine(options.logPath, L"bundle: could not remove all of " + folder);
    return code;
}

}  // namespace

}  // namespace loader

// The process's entry point (named to the linker in CMakeLists.txt). The
// system calls it with a stack aligned to 4 bytes only, hence the
// realignment.
extern "C" __attribute__((force_align_arg_pointer)) void LoaderEntry() {
    loader::RestrictLibrarySearch();
    ExitProcess(static_cast<UINT>(loader::RunLoader()));
}
