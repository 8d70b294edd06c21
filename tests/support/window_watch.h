// Watching for windows while a run that should show none goes on: every
// visible top-level window of a process that showed none when the watch
// began is recorded, whatever its kind (message box, wizard, progress
// window, a browser).
#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct SeenWindow {
    DWORD pid = 0;
    std::string className;
    std::string caption;
    std::string childClasses;  // the window classes of its children, each followed by a space
};

class WindowWatch {
public:
    // Starts watching at once, on a thread of its own (every 20 ms).
    WindowWatch();
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // Stops watching; what was seen, each window once.
    std::vector<SeenWindow> Stop();

private:
    void Look();

    std::set<DWORD> m_before;  // processes with a visible window at the start, and this one
    std::set<HWND> m_known;
    std::vector<SeenWindow> m_seen;
    std::mutex m_lock;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// "pid class "caption"" lines, for a failure's message.
std::string Describe(const std::vector<SeenWindow>& windows);

}  // namespace testing_support
