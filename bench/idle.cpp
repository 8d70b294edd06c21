// Runs until it is ended. The benchmark keeps one running for the whole run:
// while a program runs in the prefix, Wine keeps its system processes
// (services, RPC) running, and while one holds the desktop, the desktop
// process too, as Windows always does; otherwise each install would pay for
// starting them again, or not, depending on what ran just before it.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    GetDesktopWindow();  // starts Wine's desktop process
    Sleep(INFINITE);
    return 0;
}
