/*
 * Gives tests throwaway folders and registry roots, with the file and registry helpers that fill,
 * read and clear them. Both sandbox classes build their names from the process id and one shared
 * counter, and their destructors pass the name to the recursive deleters. Paths and key names are
 * narrow strings here, widened for the system calls and narrowed again when names come back.
 * Readers report something missing as empty, false or 0, while WriteFileText, RegSet and
 * SimulateRestart raise a fatal test failure.
 */
#include "sandbox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/environment.h"
#include "platform/processes.h"
#include "platform/wide_text.h"

namespace testing_support {

namespace {
// Shared by TempFolder and RegistrySandbox and raised before use, so the first number in a process
// is 1.
int g_counter = 0;

using platform::Narrow;
using platform::Wide;

std::string EnvValue(const char* name) { return platform::EnvironmentValue(name); }
}  // namespace

// The name joins process id, counter and tick count, as in C:\tavtest\t1234_1_567890. Windows
// reuses process ids, so leftovers under the same name are deleted before the folder is made. The
// parent C:\tavtest may exist already and stays behind.
TempFolder::TempFolder() {
    CreateDirectoryW(L"C:\\tavtest", nullptr);
    char name[64];
    snprintf(name, sizeof name, "C:\\tavtest\\t%lu_%d_%lu", GetCurrentProcessId(), ++g_counter,
             GetTickCount());
    m_path = name;
    DeleteTree(m_path);
    CreateDirectoryW(Wide(m_path).c_str(), nullptr);
}

TempFolder::~TempFolder() { DeleteTree(m_path); }

RegistrySandbox::RegistrySandbox() {
    char name[96];
    snprintf(name, sizeof name, "Software\\TavelonTestSandbox\\%lu_%d", GetCurrentProcessId(),
             ++g_counter);
    m_root = name;
    const HKEY roots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS, HKEY_CLASSES_ROOT};
    const char* names[] = {"HKLM", "HKCU", "HKU", "HKCR"};
    for (int i = 0; i < 4; ++i) {
        HKEY key = nullptr;
        RegCreateKeyW(HKEY_CURRENT_USER, Wide(m_root + "\\" + names[i]).c_str(), &key);
        m_keys.push_back(key);
    }
    // HKEY_CURRENT_USER last: the other keys live below the real one.
    for (int i : {0, 2, 3, 1}) RegOverridePredefKey(roots[i], m_keys[i]);
}

// A null key gives a root its normal meaning back. That has to come first: m_root lies below the
// real HKEY_CURRENT_USER and would not be found through the redirected one.
RegistrySandbox::~RegistrySandbox() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS, HKEY_CLASSES_ROOT})
        RegOverridePredefKey(root, nullptr);
    for (HKEY key : m_keys) RegCloseKey(key);
    DeleteRegTree(HKEY_CURRENT_USER, m_root);
}

void WriteFileText(const std::string& path, const std::string& text) {
    // Binary mode writes the bytes as given; text mode would turn "\n" into "\r\n".
    FILE* f = _wfopen(Wide(path).c_str(), L"wb");
    // A fatal failure leaves just this function, so the calling test runs on unless it checks for
    // it.
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

std::string ReadFileText(const std::string& path) {
    FILE* f = _wfopen(Wide(path).c_str(), L"rb");
    if (f == nullptr) return "";
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
    return text;
}

// "a\r\nb\n" gives "a" and "b": the break at the end adds no empty line, because pos then equals
// the size. A blank line in the middle is kept as "".
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::string text = ReadFileText(path);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return lines;
}

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
    DWORD a = GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

ULONGLONG WriteTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    // Joins the two halves of the FILETIME, so that times compare as plain numbers.
    return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
}

bool AgeFile(const std::string& path) {
    // The right to write attributes is enough for SetFileTime, and it leaves the contents out of
    // reach.
    HANDLE file = CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // The third field is the day of the week, which the conversion ignores; the fourth is the day.
    // The time is UTC.
    const SYSTEMTIME when = {2001, 1, 1, 1, 0, 0, 0, 0};
    FILETIME time;
    const bool set = SystemTimeToFileTime(&when, &time) && SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    return set;
}

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(Wide(folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::string n = Narrow(fd.cFileName);
        if (n != "." && n != "..") names.push_back(n);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    // The file system's own order is not fixed, so sorting makes results comparable between runs.
    std::sort(names.begin(), names.end());
    return names;
}

// Contents go first, because RemoveDirectoryW takes an empty folder only, and attributes are reset
// because a read-only file can't be deleted. Failures are not reported; whatever is in use stays.
void DeleteTree(const std::string& path) {
    DWORD a = GetFileAttributesW(Wide(path).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return;
    if (a & FILE_ATTRIBUTE_DIRECTORY) {
        for (const std::string& n : ListFolder(path)) DeleteTree(path + "\\" + n);
        SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveDirectoryW(Wide(path).c_str());
    } else {
        SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(Wide(path).c_str());
    }
}

// Merges into an existing target and overwrites files there. The parent of the target must exist,
// since CreateDirectoryW makes one level. A missing source copies nothing.
void CopyTree(const std::string& from, const std::string& to) {
    DWORD a = GetFileAttributesW(Wide(from).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return;
    if (a & FILE_ATTRIBUTE_DIRECTORY) {
        CreateDirectoryW(Wide(to).c_str(), nullptr);
        for (const std::string& n : ListFolder(from)) CopyTree(from + "\\" + n, to + "\\" + n);
    } else {
        CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE);
    }
}

std::string ReleaseDir() { return EnvValue("TAVELON_RELEASE"); }
std::string VariantsDir() { return EnvValue("TAVELON_VARIANTS"); }
std::string ToolsDir() { return EnvValue("TAVELON_TOOLS"); }
std::string BuildDir() { return EnvValue("TAVELON_BUILD"); }

void SimulateRestart() {
    // Wine's start-up processing: pending renames and deletions, WININIT.INI.
    platform::KernelHandle wineboot = platform::StartProcess(nullptr, "wineboot.exe -r");
    ASSERT_TRUE(wineboot);
    // Wineboot gets 60 seconds; its exit code is not looked at.
    ASSERT_EQ(WaitForSingleObject(wineboot.get(), 60000), WAIT_OBJECT_0);
}

std::vector<std::string> PendingFileOperations() {
    std::vector<std::string> operations;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return operations;
    std::vector<wchar_t> data(65536, L'\0');
    // Two characters at the end are held back and stay zero, so the last string is terminated even
    // if the stored data is not. Data too large for the buffer makes the query fail, which gives
    // an empty list.
    DWORD size = static_cast<DWORD>((data.size() - 2) * sizeof(wchar_t));
    LONG r = RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr,
                              reinterpret_cast<BYTE*>(data.data()), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS) return operations;
    // The query counts bytes, the loop characters.
    size /= sizeof(wchar_t);
    // Entries in pairs (source, target), each ended by a NUL; the list ends
    // with one more NUL.
    for (size_t pos = 0; pos < size && pos < data.size() - 2;) {
        const std::wstring wide(data.data() + pos);
        const std::string entry = Narrow(wide);
        pos += wide.size() + 1;
        // At an even count a source is due, so an empty entry ends the list; at an odd count it is
        // the empty target of a deletion. The characters a, NUL, NUL, NUL give "a", then "" at
        // count 1, then stop at count 2.
        if (entry.empty() && operations.size() % 2 == 0) break;
        operations.push_back(entry);
    }
    return operations;
}

// A null value name reads the key's default value. The result is "" for a missing value and for an
// empty one; exists tells them apart.
std::string RegValue(HKEY root, const std::string& key, const char* value, bool* exists) {
    if (exists) *exists = false;
    HKEY k;
    if (RegOpenKeyExW(root, Wide(key).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "";
    wchar_t buf[4096] = {0};
    // One character is held back from the zeroed buffer as a terminator. A longer value fails and
    // reads as missing.
    DWORD size = sizeof buf - sizeof(wchar_t);
    LONG r = RegQueryValueExW(k, value != nullptr ? Wide(value).c_str() : nullptr, nullptr, nullptr,
                              reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS) return "";
    if (exists) *exists = true;
    return Narrow(buf);
}

bool RegKeyExists(HKEY root, const std::string& key) {
    HKEY k;
    if (RegOpenKeyExW(root, Wide(key).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// Creates the key and its missing parents. The size is in bytes and includes the NUL: "ab" is
// stored as 6 bytes.
void RegSet(HKEY root, const std::string& key, const char* value, const std::string& data) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyW(root, Wide(key).c_str(), &k), ERROR_SUCCESS) << key;
    const std::wstring wide = Wide(data);
    RegSetValueExW(k, value != nullptr ? Wide(value).c_str() : nullptr, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
}

void DeleteRegTree(HKEY root, const std::string& key) {
    HKEY k;
    if (RegOpenKeyExW(root, Wide(key).c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
    wchar_t name[512];
    // After a deletion the next subkey moves down to the same index, so index stays put; raising
    // it would skip a key. RegDeleteKeyW below refuses a key that still has subkeys, hence
    // children first.
    for (DWORD index = 0; RegEnumKeyW(k, index, name, 512) == ERROR_SUCCESS;) {
        DeleteRegTree(k, Narrow(name));
        if (RegKeyExists(k, Narrow(name))) ++index;  // undeletable: step over it
    }
    RegCloseKey(k);
    RegDeleteKeyW(root, Wide(key).c_str());
}

}  // namespace testing_support
