#include "wizard_driver.h"

#include <shlobj.h>

#include <cstring>

#include "installation.h"
#include "instance_helpers.h"
#include "platform/processes.h"
#include "sandbox.h"
#include "screenshot.h"

namespace testing_support {

namespace {

// Ids of the controls of the folder browser's dialog (Wine's and Windows').
constexpr int kBrowserNameBox = 14149;

std::string ClassOf(HWND window) {
    char name[64] = {0};
    GetClassNameA(window, name, sizeof name);
    return name;
}

bool IsDialog(HWND window) { return ClassOf(window) == "#32770"; }

struct Search {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectShownDialogs(HWND window, LPARAM lParam) {
    Search* search = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid && IsWindowVisible(window) && IsDialog(window)) search->found.push_back(window);
    return TRUE;
}

BOOL CALLBACK FindTreeView(HWND window, LPARAM lParam) {
    if (ClassOf(window) != "SysTreeView32") return TRUE;
    *reinterpret_cast<bool*>(lParam) = true;
    return FALSE;
}

bool IsFolderBrowser(HWND dialog) {
    bool tree = false;
    EnumChildWindows(dialog, FindTreeView, reinterpret_cast<LPARAM>(&tree));
    return tree;
}

// The frame: a top-level dialog with the picture and the Back button.
bool IsFrame(HWND dialog) {
    return GetWindow(dialog, GW_OWNER) == nullptr && GetDlgItem(dialog, 1002) != nullptr &&
           GetDlgItem(dialog, 3) != nullptr;
}

BOOL CALLBACK CollectStaticText(HWND window, LPARAM lParam) {
    if (_stricmp(ClassOf(window).c_str(), "Static") != 0) return TRUE;
    std::string text = WizardRun::Text(window);
    if (text.empty()) return TRUE;
    std::string* all = reinterpret_cast<std::string*>(lParam);
    if (!all->empty()) *all += "\n";
    *all += text;
    return TRUE;
}

BOOL CALLBACK FindShownPage(HWND window, LPARAM lParam) {
    if (!IsDialog(window) || !(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE)) return TRUE;
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
}

}  // namespace

WizardRun::WizardRun(const std::string& sourceFolder, const std::string& arguments) {
    std::string command = "\"" + sourceFolder + "\\setup.exe\"";
    if (!arguments.empty()) command += " " + arguments;
    m_process = platform::StartProcess(nullptr, command, sourceFolder.c_str());
    if (m_process) m_pid = GetProcessId(m_process.get());
}

WizardRun::~WizardRun() {
    if (m_process && WaitForSingleObject(m_process.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(m_process.get(), 99);
        WaitForSingleObject(m_process.get(), kWizardDeadline);
    }
    KillProcesses("Tavlo6.exe");
    KillProcesses("browser_standin.exe");
}

HWND WizardRun::WaitForFrame() {
    WaitUntil(
        [this] {
            for (HWND dialog : ShownDialogs())
                if (IsFrame(dialog)) m_frame = dialog;
            return m_frame != nullptr || WaitForSingleObject(m_process.get(), 0) != WAIT_TIMEOUT;
        },
        kWizardDeadline);
    // As a person clicks on the window to work in it.
    if (m_frame != nullptr) SetForegroundWindow(m_frame);
    return m_frame;
}

HWND WizardRun::Page() const {
    HWND page = nullptr;
    if (m_frame != nullptr) EnumChildWindows(m_frame, FindShownPage, reinterpret_cast<LPARAM>(&page));
    return page;
}

std::string WizardRun::Text(HWND window) {
    if (window == nullptr) return std::string();
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kWizardDeadline, &length))
        return std::string();
    std::vector<char> text(length + 1);
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_NORMAL, kWizardDeadline, &copied))
        return std::string();
    return std::string(text.data(), copied < text.size() ? copied : text.size() - 1);
}

bool WizardRun::Shown(HWND window) {
    return window != nullptr && (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool WizardRun::Enabled(HWND window) { return window != nullptr && IsWindowEnabled(window); }

int WizardRun::Check(HWND button) {
    DWORD_PTR state = 0;
    if (button == nullptr ||
        !SendMessageTimeoutA(button, BM_GETCHECK, 0, 0, SMTO_NORMAL, kWizardDeadline, &state))
        return -1;
    return static_cast<int>(state);
}

HWND WizardRun::Focus() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (m_frame == nullptr || !GetGUIThreadInfo(GetWindowThreadProcessId(m_frame, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

bool WizardRun::Click(HWND button) {
    DWORD_PTR result = 0;
    return button != nullptr &&
           SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_NORMAL, kWizardDeadline, &result) != 0;
}

void WizardRun::PostClick(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }

bool WizardRun::Type(HWND edit, const std::string& text) {
    DWORD_PTR result = 0;
    return edit != nullptr && SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                                                  SMTO_NORMAL, kWizardDeadline, &result) != 0;
}

void WizardRun::PressKey(UINT virtualKey) {
    HWND target = Focus();
    if (target == nullptr) target = m_frame;
    const UINT scan = MapVirtualKeyA(virtualKey, 0);
    PostMessageA(target, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
    PostMessageA(target, WM_KEYUP, virtualKey, 1 | (scan << 16) | 0xC0000000u);
}

void WizardRun::PressCloseBox() { PostMessageA(m_frame, WM_SYSCOMMAND, SC_CLOSE, 0); }

bool WizardRun::Sync() const {
    DWORD_PTR result = 0;
    return m_frame != nullptr &&
           SendMessageTimeoutA(m_frame, WM_NULL, 0, 0, SMTO_NORMAL, kWizardDeadline, &result) != 0;
}

std::vector<HWND> WizardRun::ShownDialogs() const {
    Search search = {m_pid, {}};
    EnumWindows(CollectShownDialogs, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WizardRun::ShownMessageBox() const {
    for (HWND dialog : ShownDialogs())
        if (dialog != m_frame && !IsFrame(dialog) && !IsFolderBrowser(dialog)) return dialog;
    return nullptr;
}

HWND WizardRun::WaitForMessageBox(DWORD ms) const {
    HWND box = nullptr;
    WaitUntil([&] { return (box = ShownMessageBox()) != nullptr; }, ms);
    return box;
}

std::string WizardRun::BoxText(HWND box) {
    std::string text;
    EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&text));
    return text;
}

bool WizardRun::Answer(HWND box, int button) {
    HWND control = GetDlgItem(box, button);
    if (control == nullptr) return false;
    PostMessageA(control, BM_CLICK, 0, 0);
    return WaitUntil([box] { return !IsWindow(box) || !IsWindowVisible(box); }, kWizardDeadline) && Sync();
}

HWND WizardRun::WaitForBrowser() const {
    HWND browser = nullptr;
    WaitUntil(
        [&] {
            for (HWND dialog : ShownDialogs())
                if (IsFolderBrowser(dialog) && GetDlgItem(dialog, IDOK) != nullptr) browser = dialog;
            return browser != nullptr;
        },
        kWizardDeadline);
    return browser;
}

bool WizardRun::SelectInBrowser(HWND browser, const std::string& folder) {
    platform::KernelHandle process(
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ, FALSE, m_pid));
    if (!process) return false;
    void* remote = VirtualAllocEx(process.get(), nullptr, folder.size() + 1, MEM_COMMIT | MEM_RESERVE,
                                  PAGE_READWRITE);
    if (remote == nullptr) return false;
    DWORD_PTR result = 0;
    bool sent = WriteProcessMemory(process.get(), remote, folder.c_str(), folder.size() + 1, nullptr) &&
                SendMessageTimeoutA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(remote),
                                    SMTO_NORMAL, kWizardDeadline, &result);
    VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
    return sent;
}

std::string WizardRun::BrowserNameBox(HWND browser) { return Text(GetDlgItem(browser, kBrowserNameBox)); }

bool WizardRun::CloseBrowser(HWND browser, int button) {
    HWND control = GetDlgItem(browser, button);
    if (control == nullptr) return false;
    PostMessageA(control, BM_CLICK, 0, 0);
    return WaitUntil([browser] { return !IsWindow(browser); }, kWizardDeadline) && Sync();
}

bool WizardRun::WaitForEnd(DWORD ms) const {
    return m_process && WaitForSingleObject(m_process.get(), ms) == WAIT_OBJECT_0;
}

DWORD WizardRun::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (m_process) GetExitCodeProcess(m_process.get(), &code);
    return code;
}

RECT WizardRun::WindowsArea() const {
    RECT area = {0, 0, 0, 0};
    for (HWND dialog : ShownDialogs()) {
        RECT r;
        GetWindowRect(dialog, &r);
        UnionRect(&area, &area, &r);
    }
    InflateRect(&area, 12, 12);
    return area;
}

void WizardRun::SaveScreenshot(const std::string& name) const {
    const std::string folder = ScreenshotFolder();
    if (folder.empty()) return;
    // Wine, on a display without a window manager, draws the caption of a
    // foreground window inactive after the program's first window has
    // opened or the focus has left its buttons; Windows draws it active.
    // While the wizard is busy this can't be mended, and the wait is short.
    HWND foreground = GetForegroundWindow();
    DWORD owner = 0;
    GetWindowThreadProcessId(foreground, &owner);
    DWORD_PTR result = 0;
    if (owner == m_pid)
        SendMessageTimeoutA(foreground, WM_NCACTIVATE, TRUE, 0, SMTO_ABORTIFHUNG, 1000, &result);
    // Painting is done by the wizard's thread when it has nothing else to
    // do, and reaches the screen a little later: take the picture once two
    // looks some time apart agree.
    const RECT area = WindowsArea();
    ScreenPixels shot = CaptureScreen(area);
    WaitUntil(
        [&] {
            Sleep(200);
            ScreenPixels again = CaptureScreen(area);
            const bool same = again.pixels == shot.pixels;
            shot = std::move(again);
            return same;
        },
        kWizardDeadline);
    SavePng(shot, folder + "\\" + name + ".png");
}

InstallHold::InstallHold(const WizardRun& wizard)
    : m_held(CreateEventA(nullptr, TRUE, FALSE, "TavelonTest.InstallHeld")),
      m_go(CreateEventA(nullptr, TRUE, FALSE, "TavelonTest.InstallGo")),
      m_library(LoadLibraryA((ToolsDir() + "\\install_hold.dll").c_str())) {
    if (!m_held || !m_go || !m_library || wizard.frame() == nullptr) return;
    HOOKPROC hold = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(GetProcAddress(m_library.get(), "HoldInstall")));
    if (hold == nullptr) return;
    m_hook = SetWindowsHookExA(WH_CALLWNDPROCRET, hold, m_library.get(),
                               GetWindowThreadProcessId(wizard.frame(), nullptr));
}

InstallHold::~InstallHold() {
    Release();
    if (m_hook != nullptr) UnhookWindowsHookEx(m_hook);
}

bool InstallHold::WaitUntilHeld(DWORD ms) const {
    return m_held && WaitForSingleObject(m_held.get(), ms) == WAIT_OBJECT_0;
}

void InstallHold::Release() {
    if (m_go) SetEvent(m_go.get());
}

}  // namespace testing_support
