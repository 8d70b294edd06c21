#include "install/placement_workers.h"

#include <algorithm>
#include <memory>

#include "platform/copy_and_rename.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "platform/system_calls.h"

namespace {

constexpr size_t kWorkers = 2;
// Enough to keep both workers busy; few enough that the progress shown,
// reported as placement queues each entry, stays close to the work done.
constexpr size_t kQueueLimit = 16;
// A full queue takes more once it is down to this many: placement is woken
// once for several jobs rather than for each (every wake-up is a switch
// between threads, dear under Wine).
constexpr size_t kQueueRefill = kQueueLimit / 2;

}  // namespace

PlacementWorkers::PlacementWorkers(const std::string& stagedName) {
    InitializeCriticalSection(&m_lock);
    InitializeConditionVariable(&m_workQueued);
    InitializeConditionVariable(&m_roomOrDone);
    for (size_t i = 0; i < kWorkers; ++i) {
        const std::string name = stagedName + static_cast<char>('1' + i);
        if (stagedName.empty() || !platform::FitsPathBuffer(name)) return;
        m_stagedNames.push_back(name);
    }
    // The table of calls is made before any worker reads it.
    platform::Calls();
    for (size_t i = 0; i < kWorkers; ++i) {
        platform::KernelHandle thread(CreateThread(nullptr, 0, Work, this, 0, nullptr));
        if (thread) m_threads.push_back(std::move(thread));
    }
}

PlacementWorkers::~PlacementWorkers() {
    Finish();
    EnterCriticalSection(&m_lock);
    m_stopping = true;
    WakeAllConditionVariable(&m_workQueued);
    LeaveCriticalSection(&m_lock);
    for (const platform::KernelHandle& thread : m_threads) WaitForSingleObject(thread.get(), INFINITE);
    m_threads.clear();
    DeleteCriticalSection(&m_lock);
}

bool PlacementWorkers::Submit(const Job& job) {
    std::wstring key;
    if (!Usable() || !platform::CaseFoldedName(job.destination, &key)) return false;
    EnterCriticalSection(&m_lock);
    m_destinations.insert(key);
    while (m_queue.size() >= kQueueLimit) SleepConditionVariableCS(&m_roomOrDone, &m_lock, INFINITE);
    m_queue.push_back(job);
    m_queue.back().sequence = m_submitted++;
    WakeConditionVariable(&m_workQueued);
    LeaveCriticalSection(&m_lock);
    return true;
}

bool PlacementWorkers::Queued(const std::string& destination) {
    std::wstring key;
    if (!platform::CaseFoldedName(destination, &key)) return false;
    EnterCriticalSection(&m_lock);
    const bool queued = m_destinations.count(key) != 0;
    LeaveCriticalSection(&m_lock);
    return queued;
}

bool PlacementWorkers::AnyQueued() {
    EnterCriticalSection(&m_lock);
    const bool any = !m_destinations.empty();
    LeaveCriticalSection(&m_lock);
    return any;
}

std::vector<PlacementWorkers::Failure> PlacementWorkers::Finish() {
    EnterCriticalSection(&m_lock);
    while (!m_queue.empty() || m_busy > 0) SleepConditionVariableCS(&m_roomOrDone, &m_lock, INFINITE);
    std::vector<Failure> failures;
    failures.swap(m_failures);
    m_destinations.clear();
    LeaveCriticalSection(&m_lock);
    // The two workers finish in any order; placement deals with the
    // failures in the manifest's.
    std::sort(failures.begin(), failures.end(),
              [](const Failure& a, const Failure& b) { return a.job.sequence < b.job.sequence; });
    return failures;
}

DWORD WINAPI PlacementWorkers::Work(void* self) {
    PlacementWorkers* workers = static_cast<PlacementWorkers*>(self);
    EnterCriticalSection(&workers->m_lock);
    const size_t worker = workers->m_started++;
    LeaveCriticalSection(&workers->m_lock);
    workers->Run(worker);
    return 0;
}

void PlacementWorkers::Run(size_t worker) {
    // Small enough to stay in the processor's cache between the read and
    // the write: with 1 MB, a re-install of 200 files of 1 MB took a sixth
    // longer. The extra 4 KB lets a file of a round size end with a short
    // read instead of one more that reads nothing.
    const unsigned long kBufferSize = (64 << 10) + 4096;
    std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    EnterCriticalSection(&m_lock);
    for (;;) {
        while (m_queue.empty() && !m_stopping) SleepConditionVariableCS(&m_workQueued, &m_lock, INFINITE);
        if (m_queue.empty()) break;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_busy;
        if (m_queue.size() == kQueueRefill) WakeConditionVariable(&m_roomOrDone);
        LeaveCriticalSection(&m_lock);

        const ListedFile& from = job.from;
        const platform::SourceFacts facts{from.size, from.written, from.attributes};
        const platform::CopyBuffer through{buffer.get(), kBufferSize};
        bool done = false;
        bool copyFailed = false;
        if (job.fresh) {
            done = platform::CopyOntoFreeName(job.source, job.destination, through, &facts);
        } else {
            const platform::CopyAndRenameResult result =
                platform::CopyAndRename(job.source, m_stagedNames[worker], job.destination, through, &facts);
            done = result == platform::CopyAndRenameResult::kRenamed;
            copyFailed = result == platform::CopyAndRenameResult::kCopyFailed;
        }
        const DWORD error = GetLastError();

        EnterCriticalSection(&m_lock);
        if (!done) m_failures.push_back(Failure{std::move(job), copyFailed, error});
        --m_busy;
        if (m_queue.empty() && m_busy == 0) WakeConditionVariable(&m_roomOrDone);
    }
    LeaveCriticalSection(&m_lock);
}
