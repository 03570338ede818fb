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
// deadline or whose run grew the process's malloc heap (as HeapAccounting counts it) past
// its memory limit. Engines whose own limits cannot see everything a script allocates
// (typed arrays live outside a JavaScript GC heap) or that can only be stopped from
// outside use it.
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

    // Starts watching, with `baseline` as the heap the run's growth is measured from.
    uint64_t watch(Run run, std::int64_t baseline);
    // Stops watching; after it returns the run's interrupt is never called again.
    void unwatch(uint64_t token);

    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

private:
    ScriptWatchdog() = default;
    void loop();

    struct Entry {
        Run run;
        std::int64_t baseline = 0;
    };

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<uint64_t, Entry> runs_;
    uint64_t nextToken_ = 1;
    bool stopping_ = false;
    bool parked_ = false; // waiting without a timeout: a new run must wake the thread
    std::thread thread_;
};

} // namespace tvq
