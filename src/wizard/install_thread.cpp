#include "wizard/install_thread.h"

#include <objbase.h>

#include <string>

namespace {

// Hands each report to the window and waits until it has been shown: the
// item's text lives only as long as the call.
class WindowProgress : public InstallProgress {
public:
    explicit WindowProgress(HWND window) : m_window(window) {}
    void Begin(int total) override {
        SendMessageW(m_window, kInstallBeginMessage, static_cast<WPARAM>(total), 0);
    }
    void Step(int done, const std::string& item) override {
        SendMessageW(m_window, kInstallStepMessage, static_cast<WPARAM>(done),
                     reinterpret_cast<LPARAM>(item.c_str()));
    }

private:
    HWND m_window;
};

struct InstallJob {
    HWND window;
    InstallWork work;
};

void RunJob(const InstallJob& job) {
    WindowProgress progress(job.window);
    job.work(progress);
    PostMessageW(job.window, kInstallEndMessage, 0, 0);
}

DWORD WINAPI InstallThreadProc(LPVOID parameter) {
    const InstallJob job = *static_cast<InstallJob*>(parameter);
    delete static_cast<InstallJob*>(parameter);
    // The shell links are COM objects; a thread uses COM only after it has
    // joined an apartment of its own.
    const HRESULT com = CoInitialize(nullptr);
    RunJob(job);
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

}  // namespace

platform::KernelHandle StartInstallThread(HWND window, InstallWork work) {
    InstallJob* job = new InstallJob{window, work};
    platform::KernelHandle thread(CreateThread(nullptr, 0, InstallThreadProc, job, 0, nullptr));
    if (!thread) {
        RunJob(*job);
        delete job;
    }
    return thread;
}
