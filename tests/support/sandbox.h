// Throwaway folders and registry keys for tests, removed when they go.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

// A fresh folder below C:\tavtest, deleted with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
};

// Redirects HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS and
// HKEY_CLASSES_ROOT of this process to empty keys of their own, and removes
// them afterwards. Delayed file operations are not covered by this.
class RegistrySandbox {
public:
    RegistrySandbox();
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

private:
    std::string m_root;
    std::vector<HKEY> m_keys;
};

void WriteFileText(const std::string& path, const std::string& text);
std::string ReadFileText(const std::string& path);  // empty when missing
// The lines of a text file without their line breaks; none when missing.
std::vector<std::string> ReadLines(const std::string& path);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
void DeleteTree(const std::string& path);
// A file's last-write time; 0 when it can't be read.
ULONGLONG WriteTime(const std::string& path);
// Sets a file's last-write time to the first of January 2001.
bool AgeFile(const std::string& path);
void CopyTree(const std::string& from, const std::string& to);
// Names (not paths) in folder, sorted; "." and ".." left out.
std::vector<std::string> ListFolder(const std::string& folder);

// Environment values set by the test runner.
std::string ReleaseDir();   // the sample release
std::string VariantsDir();  // stand-in products at other versions
std::string ToolsDir();     // helper programs of the tests
std::string BuildDir();     // the build folder (the loader, tools\tavbundle.exe)

// Carries out pending restart operations as a start of Windows does.
void SimulateRestart();

// The system's list of operations pending for the next start of Windows
// (PendingFileRenameOperations, each path as the system stores it, "" for
// the empty target of a deletion); empty when there is none.
std::vector<std::string> PendingFileOperations();

// Registry helpers on the real (unredirected) keys.
std::string RegValue(HKEY root, const std::string& key, const char* value, bool* exists = nullptr);
bool RegKeyExists(HKEY root, const std::string& key);
void RegSet(HKEY root, const std::string& key, const char* value, const std::string& data);
void DeleteRegTree(HKEY root, const std::string& key);

}  // namespace testing_support
