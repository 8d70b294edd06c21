// Copies of the files placement places, carried out on worker threads
// while placement walks on through the manifest: replacements of installed
// files, and copies onto names that are free. Under Wine a copy spends much
// of its time in calls that another thread can make meanwhile: two workers
// replaced 2000 small files in about two thirds of the time one thread took,
// and copied them onto free names in under half (more workers gained
// nothing).
#pragma once
#include <windows.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "install/source_listing.h"
#include "platform/handles.h"

class PlacementWorkers {
public:
    // A copy to make: source copied complete to the worker's staging name
    // and renamed over destination; or, when fresh, onto destination, a
    // name that was free when placement listed the folder.
    struct Job {
        std::string source;
        std::string destination;
        // What placement needs to try the copy again itself.
        std::string name;
        std::string sourceFolder;
        std::string destFolder;
        ListedFile from;
        int entry = 0;
        bool fresh = false;
        // The order of submission, set by Submit.
        unsigned long sequence = 0;
    };
    // A copy that didn't happen; destination is as it was (a cut-short
    // copy onto a free name is deleted again).
    struct Failure {
        Job job;
        // Else placement places the file itself: the rename was refused (in
        // use, another volume), or a fresh copy failed (the name was taken
        // since, or the copy failed).
        bool copyFailed = false;
        DWORD error = 0;
    };

    // Starts the workers, each with a staging name of its own: stagedName
    // and a digit. Usable() is false when no worker could be started or no
    // name fits a path buffer.
    explicit PlacementWorkers(const std::string& stagedName);
    // Waits for what is queued (its failures are dropped: call Finish).
    ~PlacementWorkers();
    PlacementWorkers(const PlacementWorkers&) = delete;
    PlacementWorkers& operator=(const PlacementWorkers&) = delete;

    bool Usable() const { return !m_threads.empty(); }
    // Queues job, after waiting while the queue is full. The caller asks
    // Queued first: a destination is queued once until the next Finish.
    // False, with nothing queued, when the destination can't be compared
    // in any letter case (not text).
    bool Submit(const Job& job);
    // Whether destination was queued since the last Finish.
    bool Queued(const std::string& destination);
    // Whether anything was queued since the last Finish.
    bool AnyQueued();
    // Waits until every queued job is done; returns those that failed, in
    // the order they were submitted.
    std::vector<Failure> Finish();

private:
    static DWORD WINAPI Work(void* self);
    void Run(size_t worker);

    CRITICAL_SECTION m_lock;
    CONDITION_VARIABLE m_workQueued;  // workers wait for a job, or the end
    CONDITION_VARIABLE m_roomOrDone;  // placement waits for room, or for all done
    std::vector<platform::KernelHandle> m_threads;
    std::vector<std::string> m_stagedNames;
    std::deque<Job> m_queue;
    std::set<std::wstring> m_destinations;
    std::vector<Failure> m_failures;
    size_t m_busy = 0;
    size_t m_started = 0;
    unsigned long m_submitted = 0;
    bool m_stopping = false;
};
