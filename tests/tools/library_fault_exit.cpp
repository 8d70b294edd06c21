// Meets a fault as a program built without exceptions does: hands its exit
// code and a clean-up to the platform layer, then ends through
// EndOnLibraryFault. The clean-up appends "cleaned" to the file named on
// the command line and meets the fault once more itself.
// Usage: library_fault_exit FILE
#include <windows.h>

#include "platform/library_fault.h"

namespace {

const char* g_file = nullptr;

void CleanUp() {
    HANDLE file = CreateFileA(g_file, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, "cleaned\n", 8, &written, nullptr);
    CloseHandle(file);
    platform::EndOnLibraryFault();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    g_file = argv[1];
    platform::SetLibraryFaultExit(1234, CleanUp);
    platform::EndOnLibraryFault();
}
