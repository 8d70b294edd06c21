/*
 * Runs one bundle through a chain of early returns, in which each step hands its exit code
 * straight up to RunLoader. RunLoader reads the arguments and gives them to a Run; Go opens the
 * module's own file, has the payload checked, and passes the same open handle and the place found
 * to Extract or Install. Both of these unpack through Unpack, and Install goes on to StartSetup
 * and then to the clean-up. Failures pass through Fail, which logs, may show a message and returns
 * the code it was given. The handle stays open until Go returns, so it spans the check, the
 * unpacking and setup.exe's run.
 */
#include "loader/loader_run.h"

#include <string>

#include "base/product.h"
#include "bundle/payload_location.h"
#include "bundle/payload_unpacker.h"
#include "loader/loader_args.h"
#include "loader/loader_log.h"
#include "loader/loader_texts.h"
#include "loader/private_folder.h"
#include "loader/tree_removal.h"
#include "loader/unpack_window.h"
#include "platform/format_text.h"
#include "platform/handles.h"
#include "platform/wide_text.h"

namespace loader {

namespace {

// Empty when the system can't name the module. A result as long as the buffer means that the path
// was cut, so the loop tries again with twice the room: 260, 520, 1040 characters and so on.
std::wstring OwnPath() {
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

std::wstring TemporaryFolder() {
    // On success n leaves out the terminator, so it is at most MAX_PATH here; a larger n is the
    // size that would have been needed, and the buffer then holds no usable path. That case and a
    // failure both give an empty string.
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    return n == 0 || n > MAX_PATH ? std::wstring() : std::wstring(buffer, n);
}

// "error N: text" (UTF-8) with the system's text for error.
std::string ErrorText(DWORD error) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, hence the cast of a pointer to a pointer and the LocalFree below. Inserts are ignored
    // because no arguments are passed for a "%1" in a system text.
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string said = n != 0 && text != nullptr ? platform::Narrow(text, n) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!said.empty() && (said.back() == '\r' || said.back() == '\n' || said.back() == ' ')) said.pop_back();
    // The system's texts end in a line break, which the loop above has cut off so that the result
    // fits inside a sentence. An error without a text gives just "error 1234", with no colon.
    return platform::FormatText("error %lu%s%s", static_cast<unsigned long>(error), said.empty() ? "" : ": ",
                                said.c_str());
}

// Makes folder and the folders above it that are missing; false when it
// can't, or when a file has its name.
bool MakeFolders(const std::wstring& folder) {
    // What exists already settles the answer: a folder is a success, so a repeated -extract into
    // the same place works, and a file is an error. The error is set by hand because the attribute
    // query succeeded and left none for Extract to report.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
        SetLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    // For "C:\a\b" the last backslash is at index 4, so "C:\a" is made first; there it is at index
    // 2, which ends the recursion. The inner result can be ignored: if the parent is still
    // missing, the CreateDirectoryW below fails and its error is the one the caller sees.
    const size_t slash = folder.find_last_of(L'\\');
    // Not above "C:\" or "\\server\share".
    if (slash != std::wstring::npos && slash > 2) MakeFolders(folder.substr(0, slash));
    return CreateDirectoryW(folder.c_str(), nullptr) != 0;
}

// Texts are UTF-8 here, and wide only where they reach Windows.
class Run {
public:
    // args is kept by reference and must outlive the Run; only the log file's name is handed on
    // here. m_self stays empty until Go fills it in.
    Run(HINSTANCE instance, const LoaderArgs& args)
        : m_instance(instance), m_args(args), m_log(args.logFile) {}

    int Go() {
        m_self = OwnPath();
        m_log.Write("Tavelon 6 setup loader " + platform::Narrow(m_self));
        // Writing isn't shared, so the bytes can't change between the check and the unpacking,
        // which both read through this handle. Sharing deletion still lets others rename or delete
        // the file meanwhile.
        platform::KernelHandle file(CreateFileW(m_self.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        bundle::PayloadPlace place;
        // A file that can't be opened takes the same way out as one that can't be read. place is
        // used further down only after the result kWhole.
        const bundle::PayloadCheck check =
            file ? bundle::CheckPayload(file.get(), &place) : bundle::PayloadCheck::kUnreadable;
        if (check != bundle::PayloadCheck::kWhole) return Damaged(check);
        m_log.Write(platform::FormatText("the payload is whole: %I64u bytes, SHA-256 as recorded",
                                         static_cast<unsigned long long>(place.trailer.payloadSize)));
        if (m_args.extract) return Extract(file.get(), place);
        return Install(file.get(), place);
    }

private:
    // A message for people (none with -s or -passive), also logged.
    int Fail(int code, const std::string& text) const {
        // Logged before the message box, which waits for a click, so the log has the failure even
        // if nobody answers. Returning code lets callers write "return Fail(...)".
        m_log.Write(platform::FormatText("FAILED: %s; exit code %d", text.c_str(), code));
        if (!m_args.silent && !m_args.passive)
            MessageBoxW(nullptr, platform::Wide(text).c_str(), texts::kWindowCaption, MB_OK | MB_ICONERROR);
        return code;
    }

    int Damaged(bundle::PayloadCheck check) {
        // The last branch takes whatever result is left over, so a new PayloadCheck value would be
        // reported as a differing SHA-256 until it gets a branch of its own.
        const char* why = check == bundle::PayloadCheck::kNoTrailer    ? "it holds no setup payload"
                          : check == bundle::PayloadCheck::kCutShort   ? "the file ends before its payload does"
                          : check == bundle::PayloadCheck::kUnreadable ? "it can't be read"
                                                                       : "its payload's SHA-256 differs";
        // The reason goes into this line because the message that Fail shows and logs next has
        // just the web site in it.
        m_log.Write(platform::FormatText("the download is damaged (%s): nothing unpacked, nothing installed", why));
        return Fail(exitcodes::kDamagedDownload,
                    platform::FormatText(texts::kDamaged, product::kWebSite));
    }

    // Unpacks into folder; false (told and logged) when that fails.
    bool Unpack(HANDLE file, const bundle::PayloadPlace& place, const std::wstring& folder, bool replace) {
        // The flag follows -s alone, while the message box in Fail is also held back by -passive.
        UnpackWindow window(m_instance, !m_args.silent);
        const bundle::UnpackOutcome outcome = bundle::UnpackPayload(file, place, folder, replace, window.Progress());
        const std::string where = platform::Narrow(folder);
        if (outcome.result == bundle::UnpackResult::kDone) {
            m_log.Write(platform::FormatText("unpacked %u files and %u folders into %s", outcome.files,
                                             outcome.folders, where.c_str()));
            return true;
        }
        // The path and error of the outcome are used for results other than damage, where a system
        // call has failed; a damaged payload has no system error to quote.
        const std::string why = outcome.result == bundle::UnpackResult::kDamaged ? "the payload is damaged"
                                : platform::Narrow(outcome.path) + " " + ErrorText(outcome.error);
        Fail(exitcodes::kFailure, platform::FormatText(texts::kUnpackFailed, where.c_str(), why.c_str()));
        return false;
    }

    int Extract(HANDLE file, const bundle::PayloadPlace& place) {
        // The failure message below names the folder as it was given, since the full path may be
        // the very thing that is empty. GetLastError is read first there, before logging or
        // formatting can change it.
        const std::wstring folder = FullPathFromCurrentFolder(m_args.extractFolder);
        if (folder.empty() || !MakeFolders(folder)) {
            const std::string why = ErrorText(GetLastError());
            return Fail(exitcodes::kFailure, platform::FormatText(texts::kUnpackFailed,
                                                                  platform::Narrow(m_args.extractFolder).c_str(),
                                                                  why.c_str()));
        }
        // Files that exist in the folder are replaced, as the user chose it; Install passes false
        // because its folder is newly made.
        if (!Unpack(file, place, folder, true)) return exitcodes::kFailure;
        m_log.Write("extracted; setup.exe not started");
        return exitcodes::kExtracted;
    }

    int Install(HANDLE file, const bundle::PayloadPlace& place) {
        const std::wstring temporary = TemporaryFolder();
        PrivateFolder folder = MakePrivateFolder(temporary);
        if (folder.path.empty())
            return Fail(exitcodes::kFailure, platform::FormatText(texts::kUnpackFailed,
                                                                  platform::Narrow(temporary).c_str(),
                                                                  ErrorText(folder.error).c_str()));
        // Starts as a failure so that a failed Unpack still goes through the clean-up below
        // instead of returning early with files left behind. StartSetup returns after setup.exe
        // has ended, so the files aren't removed under it.
        int code = exitcodes::kFailure;
        if (Unpack(file, place, folder.path, false)) code = StartSetup(folder.path);
        // Emptied while held, so that it can't be swapped for another folder
        // meanwhile; then the empty folder itself.
        const bool emptied = RemoveFolderContents(folder.path);
        // The hold has to be given up before the folder itself can go.
        folder.hold.reset();
        // RemoveEmptiedFolder stands first so that it is called even when the emptying failed;
        // with the operands swapped, && would skip it.
        const bool removed = RemoveEmptiedFolder(folder.path) && emptied;
        m_log.Write(platform::FormatText(removed ? "removed the unpacked folder %s; exit code %d"
                                                 : "the unpacked folder %s is removed at the next start of "
                                                   "Windows; exit code %d",
                                         platform::Narrow(folder.path).c_str(), code));
        return code;
    }

    int StartSetup(const std::wstring& folder) {
        const std::wstring setup = folder + L"\\setup.exe";
        // Nothing is put between the two parts, so a separating space has to come with
        // setupArguments. The string isn't const because CreateProcessW may write into the command
        // line it is given.
        std::wstring commandLine = QuoteArgument(setup) + m_args.setupArguments;
        // setup.exe takes a Tavlo6.ini beside the downloaded file into the
        // install folder.
        SetEnvironmentVariableW(L"sfxname", m_self.c_str());
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        // The program is named by its full path, so the system needn't work it out from the
        // command line. No handles are inherited, the environment is passed on with the variable
        // set above, and the unpacked folder becomes the current folder.
        if (!CreateProcessW(setup.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                            &startup, &process)) {
            const std::string why = ErrorText(GetLastError());
            return Fail(exitcodes::kFailure,
                        platform::FormatText(texts::kStartFailed, platform::Narrow(setup).c_str(), why.c_str()));
        }
        platform::KernelHandle thread(process.hThread);
        platform::KernelHandle child(process.hProcess);
        m_log.Write("started " + platform::Narrow(commandLine));
        WaitForSingleObject(child.get(), INFINITE);
        // Keeps the failure code if the exit code can't be read. The cast below keeps the bits, so
        // a code such as 0xC0000005 becomes a negative int and turns back into the same value as
        // the process's exit code.
        DWORD code = exitcodes::kFailure;
        GetExitCodeProcess(child.get(), &code);
        m_log.Write(platform::FormatText("setup.exe ended with exit code %lu", static_cast<unsigned long>(code)));
        return static_cast<int>(code);
    }

    HINSTANCE m_instance;
    const LoaderArgs& m_args;
    LoaderLog m_log;
    std::wstring m_self;
};

}  // namespace

int RunLoader(HINSTANCE instance) {
    // A local variable rather than a temporary inside Run, which keeps a reference to it until Go
    // has returned.
    const LoaderArgs args = ReadLoaderArgs(GetCommandLineW(), FullPathFromCurrentFolder);
    return Run(instance, args).Go();
}

}  // namespace loader
