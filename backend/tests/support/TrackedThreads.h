#pragma once
#include "core/NodeManager.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tvq::test {

// A thread starter for NodeManager that counts its detached threads, so a test can wait
// for every connect, disconnect and retry thread to end before its objects (and the
// process's loggers) go away.
class TrackedThreads {
public:
    TrackedThreads();

    NodeManager::ThreadStarter starter() const;
    // Waits until no thread started here is still running; false on timeout.
    bool waitAll(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // The next `count` starts throw std::system_error instead of starting a thread.
    void failNextStarts(int count);
    std::size_t started() const;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable idle;
        std::size_t running = 0;
        std::size_t started = 0;
        int failures = 0;
    };
    std::shared_ptr<State> state_;
};

} // namespace tvq::test
