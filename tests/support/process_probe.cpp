#include "process_probe.h"

#include <tlhelp32.h>
#include <winternl.h>

#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/wide_text.h"

namespace testing_support {

std::vector<DWORD> FindProcessesByExeName(const std::string& exeName) {
    std::vector<DWORD> ids;
    platform::KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return ids;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.get(), &entry); more;
         more = Process32Next(snapshot.get(), &entry)) {
        // Some systems report the full path here, others the name alone.
        std::string name = entry.szExeFile;
        size_t slash = name.find_last_of("\\/");
        if (slash != std::string::npos) name.erase(0, slash + 1);
        if (platform::EqualsNoCase(name, exeName)) ids.push_back(entry.th32ProcessID);
    }
    return ids;
}

std::string ParentExeName(DWORD pid) {
    platform::KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return "";
    std::vector<PROCESSENTRY32> all;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry))
        all.push_back(entry);
    for (const PROCESSENTRY32& child : all) {
        if (child.th32ProcessID != pid) continue;
        for (const PROCESSENTRY32& parent : all) {
            if (parent.th32ProcessID != child.th32ParentProcessID) continue;
            std::string name = parent.szExeFile;
            const size_t slash = name.find_last_of("\\/");
            return slash == std::string::npos ? name : name.substr(slash + 1);
        }
    }
    return "";
}

std::string ProcessCommandLine(HANDLE process) {
    // The command line lives in the process parameters that the process
    // environment block points to; both layouts are those of winternl.h, and
    // the test and the programs it looks at are all 32-bit.
    PROCESS_BASIC_INFORMATION basic = {};
    ULONG size = 0;
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, &size) != 0)
        return "";
    PEB peb = {};
    RTL_USER_PROCESS_PARAMETERS parameters = {};
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, &read) ||
        !ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters, &read))
        return "";
    std::wstring wide(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
    if (wide.empty() ||
        !ReadProcessMemory(process, parameters.CommandLine.Buffer, &wide[0], parameters.CommandLine.Length, &read))
        return "";
    // A process that has only just started may have its command line's
    // length set and its text not yet copied in (seen under Wine): not read yet.
    if (wide.find(L'\0') != std::wstring::npos) return "";
    return platform::Narrow(wide);
}

}  // namespace testing_support
