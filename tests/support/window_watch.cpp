/*
 * Records new windows from a background thread that lists the visible top-level windows again and
 * again. Processes in m_before are passed over; that set is complete before the thread starts and
 * is just read afterwards, so it needs no lock. m_known and m_seen are changed under m_lock. A
 * window that opens and closes between two looks can be missed.
 */
#include "window_watch.h"

#include "platform/wide_text.h"

namespace testing_support {

namespace {

struct Visible {
    std::vector<std::pair<HWND, DWORD>> windows;
};

BOOL CALLBACK CollectVisible(HWND hwnd, LPARAM lParam) {
    if (!IsWindowVisible(hwnd)) return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    reinterpret_cast<Visible*>(lParam)->windows.emplace_back(hwnd, pid);
    return TRUE;
}

std::vector<std::pair<HWND, DWORD>> VisibleWindows() {
    Visible found;
    EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

std::string TextOf(HWND hwnd) {
    wchar_t text[512] = {0};
    DWORD_PTR n = 0;
    // The time limit keeps a hung window from blocking the watch; its text then stays empty.
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, &n);
    text[511] = L'\0';
    return platform::Narrow(text);
}

BOOL CALLBACK CollectChildClass(HWND child, LPARAM lParam) {
    char cls[64] = {0};
    GetClassNameA(child, cls, sizeof cls);
    *reinterpret_cast<std::string*>(lParam) += std::string(cls) + " ";
    return TRUE;
}

}  // namespace

WindowWatch::WindowWatch() {
    // Added by hand, as this process may have no visible window yet.
    m_before.insert(GetCurrentProcessId());
    for (const auto& w : VisibleWindows()) m_before.insert(w.second);
    m_thread = std::thread([this] {
        while (!m_stop) {
            Look();
            Sleep(20);
        }
    });
}

WindowWatch::~WindowWatch() { Stop(); }

void WindowWatch::Look() {
    for (const auto& w : VisibleWindows()) {
        if (m_before.count(w.second) != 0) continue;
        std::lock_guard<std::mutex> hold(m_lock);
        // The insert fails for a handle already recorded, so a window keeps the caption it had
        // when first seen.
        if (!m_known.insert(w.first).second) continue;
        SeenWindow seen;
        seen.pid = w.second;
        char cls[64] = {0};
        GetClassNameA(w.first, cls, sizeof cls);
        seen.className = cls;
        seen.caption = TextOf(w.first);
        EnumChildWindows(w.first, CollectChildClass, reinterpret_cast<LPARAM>(&seen.childClasses));
        m_seen.push_back(seen);
    }
}

std::vector<SeenWindow> WindowWatch::Stop() {
    // After the first Stop the thread is no longer joinable, so a second call, or the
    // destructor's, just returns the list.
    if (m_thread.joinable()) {
        m_stop = true;
        m_thread.join();
        Look();  // a window that came in the last moment
    }
    std::lock_guard<std::mutex> hold(m_lock);
    return m_seen;
}

std::string Describe(const std::vector<SeenWindow>& windows) {
    std::string text;
    for (const SeenWindow& w : windows)
        text += std::to_string(w.pid) + " " + w.className + " \"" + w.caption + "\" [" + w.childClasses + "]\n";
    return text;
}

}  // namespace testing_support
