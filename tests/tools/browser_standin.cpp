// Stands in for the web browser: appends the address it was asked to open
// to C:\browser-record.txt, and the folder it was started in (the current
// folder of the program that opened the address) to
// C:\browser-folders.txt, and the file name of the program that started it
// to C:\browser-parents.txt, so that tests see what the shell opened without
// any network.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstring>

namespace {

void AppendLine(const char* path, const char* line) {
    FILE* f = fopen(path, "a");
    if (f == nullptr) return;
    fprintf(f, "%s\n", line);
    fclose(f);
}

// The executable name of the process that started this one; "" when it
// has ended already.
void ParentName(char* name, size_t size) {
    name[0] = '\0';
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID != parent) continue;
        const char* slash = strrchr(entry.szExeFile, '\\');
        snprintf(name, size, "%s", slash != nullptr ? slash + 1 : entry.szExeFile);
    }
    CloseHandle(snapshot);
}

}  // namespace

int main(int argc, char** argv) {
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    AppendLine("C:\\browser-folders.txt", folder);
    char parent[MAX_PATH];
    ParentName(parent, sizeof parent);
    AppendLine("C:\\browser-parents.txt", parent);
    AppendLine("C:\\browser-record.txt", argc > 1 ? argv[1] : "");
    return 0;
}
