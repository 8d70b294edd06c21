#include "browser.h"

#include <windows.h>

#include "sandbox.h"

namespace testing_support {

void InstallBrowserStandIn() {
    // The quotes around %1 keep an address with spaces together as one argument.
    std::string command = "\"" + ToolsDir() + "\\browser_standin.exe\" \"%1\"";
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", 0, nullptr, 0,
                            KEY_ALL_ACCESS | view, nullptr, &key, nullptr) != ERROR_SUCCESS)
            continue;
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>(command.size() + 1));
        RegCloseKey(key);
    }
    ForgetOpenedAddresses();
}

void ForgetOpenedAddresses() {
    DeleteFileA("C:\\browser-record.txt");
    DeleteFileA("C:\\browser-folders.txt");
    DeleteFileA("C:\\browser-parents.txt");
}

std::vector<std::string> BrowserFolders() { return ReadLines("C:\\browser-folders.txt"); }

std::vector<std::string> BrowserParents() { return ReadLines("C:\\browser-parents.txt"); }

std::vector<std::string> OpenedAddresses(size_t minCount, unsigned waitMs) {
    std::vector<std::string> lines;
    DWORD start = GetTickCount();
    for (;;) {
        lines.clear();
        std::string text = ReadFileText("C:\\browser-record.txt");
        size_t pos = 0, nl;
        // Only lines ended by a newline count, so a line still being written is left for the next
        // round.
        while ((nl = text.find('\n', pos)) != std::string::npos) {
            std::string line = text.substr(pos, nl - pos);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            pos = nl + 1;
        }
        // On timeout the result may hold fewer than minCount lines.
        if (lines.size() >= minCount || GetTickCount() - start > waitMs) return lines;
        Sleep(100);
    }
}

}  // namespace testing_support
