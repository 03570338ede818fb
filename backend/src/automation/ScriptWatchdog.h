#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace tvq {

// Watches running scripts from one process-wide thread and stops a run that passes its
// deadline or whose run grew the process's malloc heap past its memory limit. Engines
// whose own limits cannot see everything a script allocates (typed arrays live outside
// a JavaScript GC heap) or that can only be stopped from outside use it.
//
// Stopping means: the run's stop reason is set and its interrupt function is called
// (again on every poll until the run is unwatched), from the watchdog thread.
class ScriptWatchdog {
public:
    enum Reason : int { None = 0, Time = 1, Memory = 2 };

    struct Run {
        std::chrono::steady_clock::time_point deadline;
        std::size_t memoryLimit = 0; // growth of the malloc heap allowed during the run
        std::atomic<int>* reason = nullptr;
        std::function<void()> interrupt; // must be safe to call from another thread
    };

    static ScriptWatchdog& instance();

    // Starts watching. The memory baseline is the heap as measured at most one poll period
    // ago (by the watchdog or an earlier run), else measured now on the caller's thread:
    // measuring walks the allocator's free lists, which costs more than a short script run
    // when the heap is large.
    uint64_t watch(Run run);
    // Forgets the last measurement; a caller that has just given memory back (a collection
    // of a script heap) calls it so that the next baseline is not taken from before.
    void heapChanged();
    // Stops watching; after it returns the run's interrupt is never called again.
    void unwatch(uint64_t token);

    // Bytes the process's malloc heap holds now (arenas and mapped blocks).
    static std::size_t heapInUse();

    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

private:
    ScriptWatchdog() = default;
    void loop();

    struct Entry {
        Run run;
        std::size_t baseline = 0;
    };

    // Heap in use now, or as measured at most one poll period ago.
    std::size_t recentHeap();
    void remember(std::size_t heap);

    std::atomic<std::size_t> lastHeap_{0};
    std::atomic<int64_t> lastHeapAt_{0}; // steady clock, ns; 0: nothing to go by
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<uint64_t, Entry> runs_;
    uint64_t nextToken_ = 1;
    bool stopping_ = false;
    bool parked_ = false; // waiting without a timeout: a new run must wake the thread
    std::thread thread_;
};

} // namespace tvq
