#pragma once
// Device calls nobody waits for: an unsubscribe asked by a request whose device has its full
// share of waiting requests already is made here, on one thread of its own, in the order asked,
// while the request is answered at once. One call per key at most is queued (a key asked again
// while queued stands for both), so the queue is as long as the parameters the store holds at
// most.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

namespace tvq {

class DeferredDeviceCalls {
public:
    DeferredDeviceCalls() = default;
    // Ends the thread after the call under way (the service's stop ends device waits); calls
    // still queued are dropped: the next start subscribes every stored source.
    ~DeferredDeviceCalls();
    DeferredDeviceCalls(const DeferredDeviceCalls&) = delete;
    DeferredDeviceCalls& operator=(const DeferredDeviceCalls&) = delete;

    // Queues `call` under `key`; false when no thread could be started, or after stop (nothing
    // queued).
    bool add(const std::string& key, std::function<void()> call);
    // Ends the thread as the destructor does; later calls are not queued.
    void stop();
    // Calls queued or under way.
    std::size_t pending() const;

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::string, std::function<void()>>> queue_;
    std::unordered_set<std::string> queued_;
    bool running_ = false; // a call is under way
    bool stop_ = false;
    std::thread thread_;
};

} // namespace tvq
