// For the tests of closing instances: the pass gives a product 10 ms to read
// its close request before ending it, and on a loaded machine a stand-in
// product may not be scheduled within that time. In place of the pass's
// wait, AwaitCloseRequestRecorded waits (at most 2 s) until the products
// recording into one folder have recorded one more "close 1001" than
// before; a request that no product reads (a process already gone) only
// costs the 2 s. Header-only so that the helper programs can use it too.
#pragma once
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/system_calls.h"

namespace testing_support {

inline std::string& CloseRecordFolder() {
    static std::string folder;
    return folder;
}

// How many record files (*.txt) in the folder hold a "close 1001" line.
inline int RecordedCloseRequests() {
    int count = 0;
    WIN32_FIND_DATAA found;
    const std::string folder = CloseRecordFolder();
    HANDLE find = FindFirstFileA((folder + "\\*.txt").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        FILE* f = fopen((folder + "\\" + found.cFileName).c_str(), "r");
        if (f == nullptr) continue;
        char line[128];
        bool closed = false;
        while (!closed && fgets(line, sizeof line, f) != nullptr)
            closed = strncmp(line, "close 1001", 10) == 0;
        fclose(f);
        if (closed) ++count;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return count;
}

inline VOID WINAPI AwaitCloseRequestRecorded(DWORD) {
    static int recorded = 0;
    for (int i = 0; i < 200 && RecordedCloseRequests() <= recorded; ++i) Sleep(10);
    recorded = RecordedCloseRequests();
}

// Replaces the pass's wait for this process until RestoreCloseWait.
inline void AwaitCloseRequestsRecordedIn(const std::string& folder) {
    CloseRecordFolder() = folder;
    platform::Calls().sleep = AwaitCloseRequestRecorded;
}

inline void RestoreCloseWait() { platform::Calls().sleep = Sleep; }

}  // namespace testing_support
