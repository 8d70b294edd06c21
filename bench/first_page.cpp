// Times an installer's start up to its first page painted:
//
//     first_page.exe RESULT_FILE PROGRAM [ARGUMENTS]
//
// starts PROGRAM (its current folder its own folder, as a file browser
// starts it) and waits until a top-level window of it is shown with a page
// in it (a child dialog: setup.exe's welcome page, NSIS's inner page) and
// nothing of that window or of any window inside it is left to paint. It writes the
// milliseconds from the start to that moment into RESULT_FILE, then ends
// the program. Exit code 0, or 1 when no page came within a minute.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kDeadline = 60000;

struct Search {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindShown(HWND window, LPARAM lParam) {
    Search* search = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->pid || !IsWindowVisible(window)) return TRUE;
    search->found = window;
    return FALSE;
}

struct Inside {
    bool page;
    bool unpainted;
};

BOOL CALLBACK LookInside(HWND window, LPARAM lParam) {
    Inside* inside = reinterpret_cast<Inside*>(lParam);
    if (!IsWindowVisible(window)) return TRUE;
    char kind[16] = "";
    GetClassNameA(window, kind, sizeof kind);
    if (strcmp(kind, "#32770") == 0) inside->page = true;
    if (GetUpdateRect(window, nullptr, FALSE)) inside->unpainted = true;
    return TRUE;
}

// Shown with its page, and painted through: the window and everything
// inside it.
bool Painted(HWND window) {
    if (!IsWindowVisible(window) || GetUpdateRect(window, nullptr, FALSE)) return false;
    Inside inside = {false, false};
    EnumChildWindows(window, LookInside, reinterpret_cast<LPARAM>(&inside));
    return inside.page && !inside.unpainted;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc < 3) return 2;
    std::string commandLine = std::string("\"") + __argv[2] + "\"";
    for (int i = 3; i < __argc; ++i) commandLine += std::string(" ") + __argv[i];
    std::string folder = __argv[2];
    folder = folder.substr(0, folder.find_last_of("\\/") == std::string::npos ? 0 : folder.find_last_of("\\/"));

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return 1;
    double ms = -1;
    for (;;) {
        Search search = {process.dwProcessId, nullptr};
        EnumWindows(FindShown, reinterpret_cast<LPARAM>(&search));
        QueryPerformanceCounter(&now);
        const double elapsed = double(now.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
        if (search.found != nullptr && Painted(search.found)) {
            ms = elapsed;
            break;
        }
        if (elapsed > kDeadline || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
        Sleep(1);
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, kDeadline);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (ms < 0) return 1;
    FILE* result = fopen(__argv[1], "w");
    if (result == nullptr) return 1;
    fprintf(result, "%.1f\n", ms);
    fclose(result);
    return 0;
}
