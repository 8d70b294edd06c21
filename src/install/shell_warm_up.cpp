#include "install/shell_warm_up.h"

#include <objbase.h>
#include <shlobj.h>

namespace {

// Long enough for a slow machine; a silent install never waits on it
// beyond that.
constexpr DWORD kWaitMs = 5000;

DWORD WINAPI WarmUp(void*) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 0;
    {
        platform::ComPtr<IShellLinkW> link;
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.receive());
    }  // released before the apartment ends
    CoUninitialize();
    return 0;
}

}  // namespace

ShellWarmUp::ShellWarmUp() : m_thread(CreateThread(nullptr, 0, WarmUp, nullptr, 0, nullptr)) {}

ShellWarmUp::~ShellWarmUp() {
    if (m_thread) WaitForSingleObject(m_thread.get(), kWaitMs);
}
