/*
 * Starts child processes with a chosen environment, watches them end, and looks into the shared
 * memory block that lists the running instances. ChildProcess changes this process's own
 * environment just for the start and kills its child when destroyed. Tests combine it with
 * WaitUntil, polling a record file through FileHasLine or the block through SharedBlockView until
 * the expected state shows.
 */
#include "instance_helpers.h"

#include <cstdio>

#include "platform/processes.h"
#include "sandbox.h"

namespace testing_support {

namespace {

// Sets variables for the lifetime of the object and puts the former values
// back: a child started meanwhile inherits them.
class ScopedEnv {
public:
    explicit ScopedEnv(const EnvList& env) {
        for (const auto& entry : env) {
            char old[1024];
            DWORD n = GetEnvironmentVariableA(entry.first.c_str(), old, sizeof old);
            // When the value fits, n is its length without the ending zero; otherwise it is the
            // size needed. The buffer is therefore read only when n is below 1024.
            m_saved.push_back({entry.first, n > 0 && n < sizeof old, std::string(old, n < sizeof old ? n : 0)});
            SetEnvironmentVariableA(entry.first.c_str(), entry.second.c_str());
        }
    }
    ~ScopedEnv() {
        // A null value deletes the variable, so one that didn't exist before is gone again.
        for (const Saved& s : m_saved)
            SetEnvironmentVariableA(s.name.c_str(), s.existed ? s.value.c_str() : nullptr);
    }

private:
    struct Saved {
        std::string name;
        bool existed;
        std::string value;
    };
    std::vector<Saved> m_saved;
};

}  // namespace

ChildProcess::ChildProcess(const std::string& exe, const std::string& args, const EnvList& env,
                           const std::string& folder) {
    // Must come before the start and lives to the end of the constructor, so the child inherits
    // the variables and later children don't.
    ScopedEnv scoped(env);
    std::string cmd = "\"" + exe + "\"";
    if (!args.empty()) cmd += " " + args;
    m_process = platform::StartProcess(exe.c_str(), cmd, folder.empty() ? nullptr : folder.c_str());
    if (m_process) m_pid = GetProcessId(m_process.get());
}

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::WaitForEnd(DWORD ms) const {
    return m_process && WaitForSingleObject(m_process.get(), ms) == WAIT_OBJECT_0;
}

DWORD ChildProcess::ExitCode() const {
    // Also the answer for a child that never started, so wait for the end before trusting the
    // code.
    DWORD code = STILL_ACTIVE;
    if (m_process) GetExitCodeProcess(m_process.get(), &code);
    return code;
}

ULONGLONG ChildProcess::EndTime() const {
    FILETIME created, ended, kernel, user;
    if (!m_process || !GetProcessTimes(m_process.get(), &created, &ended, &kernel, &user)) return 0;
    // Joins the halves into one count of 100 ns units: high 1 and low 5 give 4294967301. The end
    // time has no meaning while the child still runs.
    return (static_cast<ULONGLONG>(ended.dwHighDateTime) << 32) | ended.dwLowDateTime;
}

void ChildProcess::Kill() {
    if (!m_process || WaitForEnd(0)) return;
    TerminateProcess(m_process.get(), 99);
    // Termination is asynchronous; waiting here keeps the child from still holding files when the
    // test goes on.
    WaitForEnd();
}

bool WaitUntil(const std::function<bool()>& condition, DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        // Tested after the condition, so even ms 0 checks once. The unsigned difference survives
        // the wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32.
        if (GetTickCount() - start >= ms) return false;
        Sleep(10);
    }
}

bool FileHasLine(const std::string& path, const std::string& line) {
    for (const std::string& l : ReadLines(path))
        if (l == line) return true;
    return false;
}

std::string RecordLine(const char* what, unsigned long number) {
    char text[64];
    snprintf(text, sizeof text, "%s %lu", what, number);
    return text;
}

// Opens an existing mapping and never creates one. While this object lives it keeps the mapping
// alive, so MappingExists stays true even after the last product has gone.
SharedBlockView::SharedBlockView(const std::string& listName)
    : m_mapping(OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE,
                                 ("COXInstanceManager_FileMap_" + listName).c_str())) {
    if (!m_mapping) return;
    m_view.reset(MapViewOfFile(m_mapping.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    MEMORY_BASIC_INFORMATION info = {};
    // The region is counted in whole pages, so a block of 100 bytes reports 4096.
    if (m_view && VirtualQuery(m_view.get(), &info, sizeof info) == sizeof info) m_size = info.RegionSize;
}

std::vector<DWORD> SharedBlockView::Listed() const {
    if (!valid()) return {};
    const InstanceBlock& b = block();
    return std::vector<DWORD>(b.instancePids, b.instancePids + b.instanceCount);
}

bool MappingExists(const std::string& listName) {
    platform::KernelHandle mapping(
        OpenFileMappingA(FILE_MAP_READ, FALSE, ("COXInstanceManager_FileMap_" + listName).c_str()));
    return mapping.valid();
}

bool StampWithThisProgramsVersion(const std::string& exe) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16));
    if (found == nullptr) return false;
    void* data = LockResource(LoadResource(nullptr, found));
    const DWORD size = SizeofResource(nullptr, found);
    if (data == nullptr || size == 0) return false;
    HANDLE update = BeginUpdateResourceA(exe.c_str(), FALSE);
    if (update == nullptr) return false;
    // Takes the type before the name, the reverse of FindResourceW above.
    const bool written = UpdateResourceW(update, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(VS_VERSION_INFO),
                                         MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), data, size);
    // The second argument means discard, so a failed write leaves the file unchanged. The call is
    // made in either case because it also closes the update handle.
    return EndUpdateResourceW(update, !written) && written;
}

}  // namespace testing_support
