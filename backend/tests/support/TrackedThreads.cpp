/*
 * Supplies a thread starter that runs tasks on detached threads while counting them, so a test can
 * wait until none is running or make starts fail. The counters live in a shared State that each
 * starter and thread co-owns, so they stay valid after this object is gone.
 */
#include "support/TrackedThreads.h"

#include <system_error>
#include <thread>

namespace tvq::test {

TrackedThreads::TrackedThreads() : state_(std::make_shared<State>()) {}

NodeManager::ThreadStarter TrackedThreads::starter() const {
    std::shared_ptr<State> state = state_;
    return [state](std::function<void()> task) {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // After failNextStarts(2) the next two starts throw and change neither running nor
            // started.
            if (state->failures > 0) {
                --state->failures;
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                        "thread start refused by the test");
            }
            // Counted before the thread exists, so waitAll() cannot see 0 while a start is under
            // way.
            ++state->running;
            ++state->started;
        }
        try {
            std::thread([state, task = std::move(task)] {
                // An exception leaving a thread's function would terminate the process.
                try {
                    task();
                } catch (...) {
                }
                {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    --state->running;
                }
                state->idle.notify_all();
            }).detach();
        } catch (...) {
            std::lock_guard<std::mutex> lock(state->mutex);
            --state->running;
            throw;
        }
    };
}

bool TrackedThreads::waitAll(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    // True means that the tasks have returned, though their threads may still be finishing; false
    // means the timeout passed first.
    return state_->idle.wait_for(lock, timeout, [this] { return state_->running == 0; });
}

void TrackedThreads::failNextStarts(int count) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->failures = count;
}

std::size_t TrackedThreads::started() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->started;
}

} // namespace tvq::test
