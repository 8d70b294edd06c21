// Other processes for the instance-list tests: programs started and ended
// by the test, the shared block read directly, and the stand-in product's
// record file.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "instances/instance_manager.h"
#include "platform/handles.h"

namespace testing_support {

// The instance-list name the product and the setup program share.
constexpr char kProductList[] = "Orvane.Tavelon-QX.v4";

using EnvList = std::vector<std::pair<std::string, std::string>>;

// A program started by the test with extra environment variables, in
// folder (the test's current folder when empty); ended with code 99 when it
// still runs as the object goes.
class ChildProcess {
public:
    ChildProcess(const std::string& exe, const std::string& args = "", const EnvList& env = {},
                 const std::string& folder = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_process.valid(); }
    DWORD pid() const { return m_pid; }
    HANDLE handle() const { return m_process.get(); }
    // True once the process has ended, waiting at most ms.
    bool WaitForEnd(DWORD ms = 10000) const;
    DWORD ExitCode() const;  // STILL_ACTIVE while it runs
    // The moment it ended, as a FILETIME count; 0 while it runs.
    ULONGLONG EndTime() const;
    void Kill();

private:
    platform::KernelHandle m_process;
    DWORD m_pid = 0;
};

// Polls condition every 10 ms; false when it is still false after ms.
bool WaitUntil(const std::function<bool()>& condition, DWORD ms = 10000);

// Whether a line of the text file at path is exactly line.
bool FileHasLine(const std::string& path, const std::string& line);

// "<what> <number>", as the stand-in product records.
std::string RecordLine(const char* what, unsigned long number);

// The whole shared mapping of the list name, opened (never created) and
// mapped for reading and writing.
class SharedBlockView {
public:
    explicit SharedBlockView(const std::string& listName);
    bool valid() const { return m_view.valid(); }
    InstanceBlock& block() const { return *static_cast<InstanceBlock*>(m_view.get()); }
    const unsigned char* bytes() const { return static_cast<const unsigned char*>(m_view.get()); }
    SIZE_T size() const { return m_size; }
    // Entries 0 to instanceCount - 1.
    std::vector<DWORD> Listed() const;

private:
    platform::KernelHandle m_mapping;
    platform::MappedView m_view;
    SIZE_T m_size = 0;
};

bool MappingExists(const std::string& listName);

// Gives the executable at exe this test program's version resource, which
// is this program's (the tests link its resources): a stand-in product so
// stamped passes for a release of the setup program while it behaves as
// the stand-in. False when the resource can't be written.
bool StampWithThisProgramsVersion(const std::string& exe);

}  // namespace testing_support
