#include "platform/shell_start.h"

#include <objbase.h>
#include <oleauto.h>

#include "platform/desktop_shell.h"
#include "platform/handles.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

// What the shell's thread works on. Shared by the caller and the thread:
// the one that lets it go last deletes it, so a caller that stops waiting
// leaves it to the thread.
struct ShellJob {
    std::wstring file;    // empty: only ask whether a shell answers
    std::wstring folder;
    ShellStart result = ShellStart::kNoShell;
    LONG holders = 2;
};

void LetGo(ShellJob* job) {
    if (InterlockedDecrement(&job->holders) == 0) delete job;
}

VARIANT Text(const std::wstring& text) {
    VARIANT v;
    VariantInit(&v);
    if (text.empty()) return v;  // VT_EMPTY: not given
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text.c_str());
    return v;
}

ShellStart Run(const ShellJob& job) {
    ComPtr<IShellDispatch2> shell;
    if (FAILED(DesktopShellObject(reinterpret_cast<IShellDispatch2**>(shell.receive()))) || !shell)
        return ShellStart::kNoShell;
    if (job.file.empty()) return ShellStart::kStarted;
    BSTR file = SysAllocString(job.file.c_str());
    VARIANT arguments = Text(std::wstring());
    VARIANT folder = Text(job.folder);
    VARIANT verb = Text(L"open");
    VARIANT show;
    VariantInit(&show);
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    const HRESULT hr = file != nullptr ? shell->ShellExecute(file, arguments, folder, verb, show) : E_OUTOFMEMORY;
    SysFreeString(file);
    VariantClear(&folder);
    VariantClear(&verb);
    return SUCCEEDED(hr) ? ShellStart::kStarted : ShellStart::kRefused;
}

DWORD WINAPI ShellThread(void* parameter) {
    ShellJob* job = static_cast<ShellJob*>(parameter);
    // An apartment of its own: the shell's objects live in another process,
    // and their calls are answered through this thread's messages.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    job->result = Run(*job);
    if (SUCCEEDED(init)) CoUninitialize();
    LetGo(job);
    return 0;
}

ShellStart RunOnShellThread(const std::string& file, const std::string& folder, DWORD waitMs) {
    ShellJob* job = new ShellJob;
    job->file = Wide(file);
    job->folder = Wide(folder);
    KernelHandle thread(CreateThread(nullptr, 0, ShellThread, job, 0, nullptr));
    if (!thread) {
        delete job;
        return ShellStart::kNoShell;
    }
    ShellStart result = ShellStart::kNoShell;
    if (WaitForSingleObject(thread.get(), waitMs) == WAIT_OBJECT_0) result = job->result;
    LetGo(job);
    return result;
}

}  // namespace

ShellStart StartThroughDesktopShell(const std::string& file, const std::string& folder, DWORD waitMs) {
    if (file.empty()) return ShellStart::kRefused;
    return RunOnShellThread(file, folder, waitMs);
}

bool DesktopShellAnswers(DWORD waitMs) {
    return RunOnShellThread(std::string(), std::string(), waitMs) == ShellStart::kStarted;
}

}  // namespace platform
