// A library that the tests plant under the names of system libraries: when
// any process loads it as a library, its start-up code appends a line to
// the record file named by TAVELON_PLANT_RECORD, saying which file was
// loaded into which program. It uses kernel32 alone, so that it loads under
// any name without the run-time library.
#include <windows.h>

namespace {

void Append(char* line, size_t size, const char* text) {
    size_t n = static_cast<size_t>(lstrlenA(line));
    while (*text != '\0' && n + 1 < size) line[n++] = *text++;
    line[n] = '\0';
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    // No initialisers on the buffers: the compiler would call memset, which
    // this library doesn't have.
    char record[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("TAVELON_PLANT_RECORD", record, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return TRUE;
    char library[MAX_PATH];
    char program[MAX_PATH];
    library[0] = program[0] = '\0';
    GetModuleFileNameA(self, library, MAX_PATH);
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    library[MAX_PATH - 1] = program[MAX_PATH - 1] = '\0';
    char line[2 * MAX_PATH + 8];
    line[0] = '\0';
    Append(line, sizeof line, library);
    Append(line, sizeof line, " in ");
    Append(line, sizeof line, program);
    Append(line, sizeof line, "\r\n");
    HANDLE file = CreateFileA(record, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return TRUE;
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(lstrlenA(line)), &written, nullptr);
    CloseHandle(file);
    return TRUE;
}
