#include "automation/ScriptWatchdog.h"

#include "automation/HeapAccounting.h"

namespace tvq {

namespace {

// How often memory is looked at while scripts run.
constexpr std::chrono::milliseconds kPoll{2};
// How long the thread keeps ticking after the last run ended. Scripts at device rates
// start and end thousands of times a second; while the thread ticks, a new run needs no
// wake-up call, which would cost more than a short run itself.
constexpr std::chrono::milliseconds kLinger{250};

} // namespace

ScriptWatchdog& ScriptWatchdog::instance() {
    static ScriptWatchdog watchdog;
    return watchdog;
}

ScriptWatchdog::~ScriptWatchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

uint64_t ScriptWatchdog::watch(Run run, std::int64_t baseline) {
    Entry entry{std::move(run), baseline};
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    const uint64_t token = nextToken_++;
    runs_.emplace(token, std::move(entry));
    if (parked_) {
        parked_ = false;
        wake_.notify_all();
    }
    return token;
}

void ScriptWatchdog::unwatch(uint64_t token) {
    std::lock_guard<std::mutex> lock(mutex_);
    runs_.erase(token);
}

void ScriptWatchdog::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    auto lastBusy = std::chrono::steady_clock::now();
    while (!stopping_) {
        if (runs_.empty() && std::chrono::steady_clock::now() - lastBusy >= kLinger) {
            parked_ = true;
            wake_.wait(lock, [this] { return stopping_ || !parked_; });
            parked_ = false;
            lastBusy = std::chrono::steady_clock::now();
            continue;
        }
        const std::int64_t heap = HeapAccounting::liveBytes();
        const auto now = std::chrono::steady_clock::now();
        if (!runs_.empty()) lastBusy = now;
        auto next = now + kPoll;
        for (auto& [token, entry] : runs_) {
            Run& run = entry.run;
            int reason = run.reason->load();
            if (reason == None) {
                if (now > run.deadline) reason = Time;
                else if (heap - entry.baseline > static_cast<std::int64_t>(run.memoryLimit)) reason = Memory;
                if (reason != None) run.reason->store(reason);
                else if (run.deadline < next) next = run.deadline + std::chrono::microseconds(50);
            }
            // Ask again on every poll: an engine may swallow one request inside a host call.
            if (reason != None && run.interrupt) run.interrupt();
        }
        wake_.wait_until(lock, next);
    }
}

} // namespace tvq
