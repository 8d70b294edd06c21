// Runs until it is ended. The benchmark keeps one running for the whole run:
// while a program runs in the prefix, Wine keeps its system processes
// (services, the desktop, RPC) running, as Windows always does, instead of
// ending them after each install and starting them again in the next one.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    Sleep(INFINITE);
    return 0;
}
