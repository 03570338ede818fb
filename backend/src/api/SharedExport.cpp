#include "api/SharedExport.h"

#include <condition_variable>
#include <mutex>

namespace tvq {

struct SharedExport::Build {
    bool done = false;
    BuiltExport result;
};

struct SharedExport::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<Build> running;  // being built now
    std::shared_ptr<Build> next;     // to start when it ends, shared by all who wait for it
};

std::shared_ptr<SharedExport::State> SharedExport::makeState() { return std::make_shared<State>(); }

BuiltExport SharedExport::get(const std::function<BuiltExport()>& build) {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    std::shared_ptr<Build> mine;
    if (!s.running) {
        mine = s.running = std::make_shared<Build>();
    } else {
        if (!s.next) s.next = std::make_shared<Build>();
        const std::shared_ptr<Build> next = s.next;
        s.changed.wait(lock, [&] { return next->done || !s.running || s.running == next; });
        if (!next->done && !s.running) {
            // The one before ended: the first of its waiters to wake builds the shared one.
            s.next = nullptr;
            mine = s.running = next;
        } else {
            s.changed.wait(lock, [&] { return next->done; });
            return next->result;
        }
    }
    lock.unlock();
    BuiltExport result;
    try {
        result = build();
    } catch (...) {
        result = BuiltExport{nullptr, 0, "export failed"};
    }
    lock.lock();
    mine->result = result;
    mine->done = true;
    s.running = nullptr;
    s.changed.notify_all();
    return result;
}

}  // namespace tvq
