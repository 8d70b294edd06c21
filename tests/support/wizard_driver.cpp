/*
 * Operates the setup wizard from another process through window messages, as a user would with
 * mouse and keyboard. WaitForFrame has to succeed first, because Page, Focus, Sync and the key and
 * close box methods work on the frame it stores. Messages whose answer matters are sent with a
 * deadline, so a stuck wizard makes a call fail instead of hanging the test. Clicks that may open
 * or close a dialog are posted, and the caller then waits for the effect. InstallHold stops an
 * installation at a chosen point through a hook in the frame's thread.
 */
#include "wizard_driver.h"

#include <commctrl.h>

#include <cstring>

#include "../hooks/install_hold.h"
#include "instance_helpers.h"
#include "platform/processes.h"
#include "platform/wide_text.h"
#include "process_probe.h"
#include "sandbox.h"
#include "screenshot.h"
#include "resources/resource.h"

namespace testing_support {

namespace {

// Ids of the controls of the folder browser's dialog (Wine's and Windows').
constexpr int kBrowserNameBox = 14149;

std::string ClassOf(HWND window) {
    char name[64] = {0};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// "#32770" is the system's class for dialogs, message boxes included.
bool IsDialog(HWND window) { return ClassOf(window) == "#32770"; }

// EnumWindows passes a single value to its callback, so the process looked for and the result
// travel together.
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

// Stops at the first tree view; the caller's handle stays null when there is none.
BOOL CALLBACK FindTreeViewWindow(HWND window, LPARAM lParam) {
    if (ClassOf(window) != "SysTreeView32") return TRUE;
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
}

// Told from the other dialogs by the tree view inside it.
bool IsFolderBrowser(HWND dialog) {
    HWND tree = nullptr;
    EnumChildWindows(dialog, FindTreeViewWindow, reinterpret_cast<LPARAM>(&tree));
    return tree != nullptr;
}

// The frame: a top-level dialog with the picture and the Back button.
bool IsFrame(HWND dialog) {
    return GetWindow(dialog, GW_OWNER) == nullptr && GetDlgItem(dialog, IDC_SIDE_ART) != nullptr &&
           GetDlgItem(dialog, IDC_BACK) != nullptr;
}

// Statics without text, such as an icon's, are left out, so the texts "A", "" and "B" give "A\nB".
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
    // Looks at the window's own style; IsWindowVisible would also say no while a parent is hidden.
    if (!IsDialog(window) || !(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE)) return TRUE;
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
}


// Ignores case: "Disk (C:)" ends with "(c:)". The size check comes first, as the pointer would
// otherwise lie before the text.
bool EndsWithNoCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && _stricmp(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
}

// The folder browser's tree, read and opened from this process: an item's
// text comes back through memory in the browser's process.
class RemoteTree {
public:
    // Windows doesn't carry the structure of TVM_GETITEMW across processes, so it needs memory
    // that is valid in the browser. If the process can't be opened or the allocation fails,
    // ready() is false and Text must not be called.
    RemoteTree(HWND tree, DWORD pid)
        : m_tree(tree),
          m_process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ, FALSE, pid)) {
        if (m_tree != nullptr && m_process)
            m_memory = static_cast<BYTE*>(VirtualAllocEx(m_process.get(), nullptr, kSize,
                                                         MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~RemoteTree() {
        // Runs before m_process closes its handle, which the call still needs.
        if (m_memory != nullptr) VirtualFreeEx(m_process.get(), m_memory, 0, MEM_RELEASE);
    }
    RemoteTree(const RemoteTree&) = delete;
    RemoteTree& operator=(const RemoteTree&) = delete;

    bool ready() const { return m_memory != nullptr; }

    // Handles are plain values and need no remote memory. Null means no such item, or no answer in
    // time.
    HTREEITEM Next(UINT relation, HTREEITEM item) const {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(m_tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item),
                            SMTO_NORMAL, kWizardDeadline, &result);
        return reinterpret_cast<HTREEITEM>(result);
    }
    // The first child, after the item is opened (which lists its folders).
    HTREEITEM Child(HTREEITEM item) const {
        DWORD_PTR result = 0;
        // Folders may be listed just when an item is opened, so asking for the child first could
        // find none.
        SendMessageTimeoutA(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item),
                            SMTO_NORMAL, kWizardDeadline, &result);
        return Next(TVGN_CHILD, item);
    }
    std::string Text(HTREEITEM item) const {
        TVITEMW request = {};
        request.mask = TVIF_TEXT;
        request.hItem = item;
        // The block holds the structure, then the text. This address is valid in the browser's
        // process, not here.
        request.pszText = reinterpret_cast<wchar_t*>(m_memory + sizeof request);
        request.cchTextMax = (kSize - sizeof request) / sizeof(wchar_t);
        // Zeroed, and the read leaves the last character alone, so the text is terminated. The
        // read starts behind the structure and reaches past kSize, which works because
        // VirtualAllocEx hands out whole pages.
        wchar_t text[kSize / sizeof(wchar_t)] = L"";
        DWORD_PTR result = 0;
        if (!WriteProcessMemory(m_process.get(), m_memory, &request, sizeof request, nullptr) ||
            !SendMessageTimeoutW(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(m_memory), SMTO_NORMAL,
                                 kWizardDeadline, &result) ||
            !ReadProcessMemory(m_process.get(), m_memory + sizeof request, text,
                               sizeof text - sizeof(wchar_t), nullptr))
            return std::string();
        return platform::Narrow(text);
    }

private:
    static constexpr size_t kSize = 1024;
    HWND m_tree;
    platform::KernelHandle m_process;
    BYTE* m_memory = nullptr;
};

}  // namespace

// Without a working folder of its own the wizard runs in the source folder.
WizardRun::WizardRun(const std::string& sourceFolder, const std::string& arguments,
                     const std::string& workingFolder)
    : m_process(sourceFolder + "\\setup.exe", arguments, {},
                workingFolder.empty() ? sourceFolder : workingFolder) {}

// A bundle's windows belong to a different process than the one started here; m_bundle makes
// WindowsPid look for it.
WizardRun::WizardRun(const Bundle& bundle, const std::string& arguments)
    : m_process(bundle.path, arguments, {}, bundle.path.substr(0, bundle.path.find_last_of('\\'))),
      m_bundle(true) {}

WizardRun::~WizardRun() = default;

DWORD WizardRun::WindowsPid() const {
    if (!m_bundle) return m_process.pid();
    if (m_windowsPid == 0) {
        // Accepted just when exactly one setup.exe runs, and then remembered. Until then the
        // result is 0, which matches no window, so callers that poll find nothing yet.
        const std::vector<DWORD> setups = FindProcessesByExeName("setup.exe");
        if (setups.size() == 1) m_windowsPid = setups[0];
    }
    return m_windowsPid;
}

HWND WizardRun::WaitForFrame() {
    WaitUntil(
        [this] {
            for (HWND dialog : ShownDialogs())
                if (IsFrame(dialog)) m_frame = dialog;
            // Also stops when the started process has ended, so an early exit doesn't use up the
            // deadline; the result is then null.
            return m_frame != nullptr || m_process.WaitForEnd(0);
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

// Sends the messages itself, because GetWindowText doesn't fetch the text of a control in another
// process.
std::string WizardRun::Text(HWND window) {
    if (window == nullptr) return std::string();
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kWizardDeadline, &length))
        return std::string();
    // The length leaves out the terminating NUL, hence one more.
    std::vector<wchar_t> text(length + 1);
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_NORMAL, kWizardDeadline, &copied))
        return std::string();
    // The text may change between the two messages; the cap keeps the count inside the buffer.
    return platform::Narrow(text.data(), copied < text.size() ? copied : text.size() - 1);
}

bool WizardRun::Shown(HWND window) {
    return window != nullptr && (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool WizardRun::Enabled(HWND window) { return window != nullptr && IsWindowEnabled(window); }

// -1 means no button or no answer, to tell that from 0, unchecked.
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
    // GetFocus knows the focus of the calling thread's windows only, so the frame's thread is
    // asked about.
    if (m_frame == nullptr || !GetGUIThreadInfo(GetWindowThreadProcessId(m_frame, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

// Returns after the click has been handled. If the click opens a modal dialog, that lasts until
// the dialog closes or the deadline passes; PostClick returns at once.
bool WizardRun::Click(HWND button) {
    DWORD_PTR result = 0;
    return button != nullptr &&
           SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_NORMAL, kWizardDeadline, &result) != 0;
}

void WizardRun::PostClick(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }

bool WizardRun::Type(HWND edit, const std::string& text) {
    DWORD_PTR result = 0;
    const std::wstring wide = platform::Wide(text);
    return edit != nullptr && SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()),
                                                  SMTO_NORMAL, kWizardDeadline, &result) != 0;
}

// Posted keys pass through the wizard's message loop, where dialog keys such as Tab are handled;
// sent ones would bypass it.
void WizardRun::PressKey(UINT virtualKey) {
    HWND target = Focus();
    if (target == nullptr) target = m_frame;
    const UINT scan = MapVirtualKeyA(virtualKey, 0);
    // The low word is the repeat count, and the scan code starts at bit 16. Releasing also sets
    // the two top bits: Enter, scan code 0x1C, gives 0x001C0001 and then 0xC01C0001.
    PostMessageA(target, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
    PostMessageA(target, WM_KEYUP, virtualKey, 1 | (scan << 16) | 0xC0000000u);
}

void WizardRun::PressCloseBox() { PostMessageA(m_frame, WM_SYSCOMMAND, SC_CLOSE, 0); }

// WM_NULL has no effect of its own; an answer shows that the frame's thread is taking messages
// again.
bool WizardRun::Sync() const {
    DWORD_PTR result = 0;
    return m_frame != nullptr &&
           SendMessageTimeoutA(m_frame, WM_NULL, 0, 0, SMTO_NORMAL, kWizardDeadline, &result) != 0;
}

std::vector<HWND> WizardRun::ShownDialogs() const {
    Search search = {WindowsPid(), {}};
    EnumWindows(CollectShownDialogs, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Found by exclusion: a shown dialog that is neither frame nor folder browser counts as a message
// box.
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

// The box counts as closed once it is hidden or gone. A box can come up before the frame is known;
// Sync would then fail, so it is left out.
bool WizardRun::Answer(HWND box, int button) {
    HWND control = GetDlgItem(box, button);
    if (control == nullptr) return false;
    PostMessageA(control, BM_CLICK, 0, 0);
    return WaitUntil([box] { return !IsWindow(box) || !IsWindowVisible(box); }, kWizardDeadline) &&
           (m_frame == nullptr || Sync());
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

// Opens the tree level by level. For "C:\src\app" it looks for an item ending in "(C:)", then for
// "src" below it and "app" below that. A step without a match ends in false.
bool WizardRun::SelectInBrowser(HWND browser, const std::string& folder) {
    HWND tree = nullptr;
    EnumChildWindows(browser, FindTreeViewWindow, reinterpret_cast<LPARAM>(&tree));
    RemoteTree remote(tree, WindowsPid());
    if (!remote.ready()) return false;

    // The drive: an item named "... (C:)" on one of the first two levels
    // (Wine lists drives under "My Computer", below "Desktop").
    const size_t slash = folder.find('\\');
    const std::string drive = "(" + folder.substr(0, slash) + ")";
    HTREEITEM item = nullptr;
    const HTREEITEM root = remote.Next(TVGN_ROOT, nullptr);
    for (HTREEITEM top = remote.Child(root); top != nullptr && item == nullptr; top = remote.Next(TVGN_NEXT, top)) {
        if (EndsWithNoCase(remote.Text(top), drive)) item = top;
        for (HTREEITEM below = remote.Child(top); below != nullptr && item == nullptr;
             below = remote.Next(TVGN_NEXT, below))
            if (EndsWithNoCase(remote.Text(below), drive)) item = below;
    }
    // Then folder by folder, as a person opens them.
    size_t at = slash;
    // For "C:\src\app", at is 2 and end 6, which gives "src"; then end is npos and the rest,
    // "app", is the last name. "C:\" skips the loop and selects the drive.
    while (item != nullptr && at != std::string::npos && at + 1 < folder.size()) {
        const size_t end = folder.find('\\', at + 1);
        const std::string name = folder.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        HTREEITEM child = remote.Child(item);
        while (child != nullptr && _stricmp(remote.Text(child).c_str(), name.c_str()) != 0)
            child = remote.Next(TVGN_NEXT, child);
        // Null when no sibling matched, which ends the loop.
        item = child;
        at = end;
    }
    if (item == nullptr) return false;
    DWORD_PTR result = 0;
    // The name box has to show the item's text too, which proves that the dialog took note of the
    // selection.
    return SendMessageTimeoutA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item),
                               SMTO_NORMAL, kWizardDeadline, &result) != 0 &&
           BrowserNameBox(browser) == remote.Text(item);
}

std::string WizardRun::BrowserNameBox(HWND browser) { return Text(GetDlgItem(browser, kBrowserNameBox)); }

bool WizardRun::CloseBrowser(HWND browser, int button) {
    HWND control = GetDlgItem(browser, button);
    if (control == nullptr) return false;
    PostMessageA(control, BM_CLICK, 0, 0);
    // After the browser has gone, the frame has to answer again before the test goes on.
    return WaitUntil([browser] { return !IsWindow(browser); }, kWizardDeadline) && Sync();
}

bool WizardRun::WaitForInstallEnd() const {
    // The frame's IDOK button serves as Next and turns into Finish. Text returns the raw caption,
    // so the comparison includes the "&".
    const HWND next = FrameItem(IDOK);
    return WaitUntil([next] { return Enabled(next) && Text(next) == "&Finish >"; }, kWizardDeadline) &&
           Sync();
}

bool WizardRun::WaitForEnd(DWORD ms) const {
    return m_process.WaitForEnd(ms);
}

DWORD WizardRun::ExitCode() const { return m_process.ExitCode(); }

RECT WizardRun::WindowsArea() const {
    RECT area = {0, 0, 0, 0};
    for (HWND dialog : ShownDialogs()) {
        RECT r;
        GetWindowRect(dialog, &r);
        // UnionRect ignores an empty rectangle, so the zero start doesn't stretch the area to the
        // screen's corner. With the margin below, a single window from 100 to 500 gives 88 to 512.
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
    // Left alone when the foreground window belongs to another process.
    if (owner == WindowsPid())
        SendMessageTimeoutA(foreground, WM_NCACTIVATE, TRUE, 0, SMTO_ABORTIFHUNG, 1000, &result);
    // Painting is done by the wizard's thread when it has nothing else to
    // do, and reaches the screen a little later: take the picture once two
    // looks some time apart agree.
    const RECT area = WindowsArea();
    ScreenPixels shot = CaptureScreen(area);
    WaitUntil(
        [&] {
            // Each look replaces the one before. If two never agree, as with a running animation,
            // the latest is saved when the time is up.
            Sleep(200);
            ScreenPixels again = CaptureScreen(area);
            const bool same = again.pixels == shot.pixels;
            shot = std::move(again);
            return same;
        },
        kWizardDeadline);
    SavePng(shot, folder + "\\" + name + ".png");
}

// The frame must have been found before, because its thread is the one hooked. Both events are
// manual-reset and start unset; their names let another process open them. If a part fails, m_hook
// stays null and nothing is held by this object.
InstallHold::InstallHold(const WizardRun& wizard, Point point)
    : m_held(CreateEventA(nullptr, TRUE, FALSE, install_hold::kHeldEvent)),
      m_go(CreateEventA(nullptr, TRUE, FALSE, install_hold::kGoEvent)),
      m_library(LoadLibraryA((ToolsDir() + "\\install_hold.dll").c_str())) {
    if (!m_held || !m_go || !m_library || wizard.frame() == nullptr) return;
    HOOKPROC hold = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(GetProcAddress(m_library.get(), point == kPartWay ? "HoldInstallPartWay" : "HoldInstall")));
    if (hold == nullptr) return;
    // A hook in another process's thread has to live in a DLL, which Windows loads there. This
    // kind is called after a window procedure has handled a sent message.
    m_hook = SetWindowsHookExA(WH_CALLWNDPROCRET, hold, m_library.get(),
                               GetWindowThreadProcessId(wizard.frame(), nullptr));
}

InstallHold::~InstallHold() {
    // Lets a held installation go on before the hook is removed.
    Release();
    if (m_hook != nullptr) UnhookWindowsHookEx(m_hook);
}

bool InstallHold::WaitUntilHeld(DWORD ms) const {
    return m_held && WaitForSingleObject(m_held.get(), ms) == WAIT_OBJECT_0;
}

// The event stays set, so a second call, such as the destructor's, changes nothing.
void InstallHold::Release() {
    if (m_go) SetEvent(m_go.get());
}

}  // namespace testing_support
