#pragma once
// One large built text (an export, the store's snapshot for a browser) shared by the callers that
// want it at about the same time, with the builds still held counted against a budget of bytes:
// - a caller whose build cannot start at once waits for the build after the running one and
//   shares it: that build starts after the caller asked, so it holds every change made before;
// - a caller shares the newest build while a holder still has it and it is fresh: begun at most
//   `freshFor` ago, and the source's version (a count of its changes) the same as when it began.
//   Past `freshFor` it is shared only when the builds held fill the budget and the version is
//   still the same;
// - the builds held count against the budget until their last holder lets go: a new build waits
//   for room (the size of the last one) up to `maxWait`, and the caller is refused with the
//   reason when that runs out. The one build of a source larger than the budget always fits.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tvq {

template <class T>
class SharedBuilds {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        std::size_t bytes = 0;
        std::chrono::milliseconds freshFor{0};
        std::chrono::milliseconds maxWait{0};
    };
    struct Built {
        std::shared_ptr<T> value;  // null when the build failed or found no room
        std::size_t bytes = 0;
        std::string error;  // why there is none
        bool busy = false;  // refused for want of room
    };
    // What the texts of a refusal and of a build that threw call the things built.
    struct Names {
        std::string held;    // "exports"
        std::string failed;  // "export failed"
    };

    SharedBuilds(Limits limits, std::function<std::uint64_t()> version, Names names)
        : state_(std::make_shared<State>(limits, std::move(version), std::move(names))) {}

    // A build shared or made by `build`. `giveUp`, when given, is asked while the caller waits
    // (at least every 0.1 s): once it says so the wait ends as if it had run out.
    Built get(const std::function<Built()>& build, const std::function<bool()>& giveUp = {});

    // Bytes of the builds holders still have.
    std::size_t bytesHeld() const {
        std::lock_guard lock(state_->mutex);
        return state_->held;
    }

private:
    struct Build {
        bool done = false;
        Built result;
    };
    struct State {
        State(Limits l, std::function<std::uint64_t()> v, Names n)
            : limits(l), version(std::move(v)), names(std::move(n)) {}
        const Limits limits;
        const std::function<std::uint64_t()> version;
        const Names names;
        std::mutex mutex;
        std::condition_variable changed;
        std::shared_ptr<Build> running;  // being built now
        std::shared_ptr<Build> next;     // to start when it ends, shared by all who wait for it
        // The newest build, while a holder still has it.
        std::weak_ptr<T> latest;
        std::size_t latestBytes = 0;
        std::uint64_t latestVersion = 0;
        Clock::time_point latestBegun{};
        std::size_t lastSize = 0;  // of the last build: what the next one makes room for
        std::size_t held = 0;      // bytes of the builds holders have

        // Whether a caller may share the newest build now. Asks without holding it: a reference
        // dropped under the lock could be its last, whose release takes the lock.
        bool mayShare() const {
            if (latest.expired() || latestVersion != version()) return false;
            // In whole milliseconds, rounded up: a freshness of milliseconds::max() (never stale) does
            // not fit the clock's nanoseconds.
            const bool fresh = std::chrono::ceil<std::chrono::milliseconds>(Clock::now() - latestBegun) <= limits.freshFor;
            return fresh || held + lastSize > limits.bytes;
        }
        bool hasRoom() const { return held == 0 || held + lastSize <= limits.bytes; }
    };

    // Waits under `lock` until `ready` or `until`, or `giveUp` says so; whether ready.
    template <class Ready>
    static bool waitUntil(State& s, std::unique_lock<std::mutex>& lock, Clock::time_point until,
                          const std::function<bool()>& giveUp, Ready ready) {
        if (!giveUp) return s.changed.wait_until(lock, until, ready);
        constexpr auto kLook = std::chrono::milliseconds(100);
        while (!ready()) {
            const auto now = Clock::now();
            if (now >= until) return false;
            lock.unlock();
            const bool stop = giveUp();
            lock.lock();
            if (stop) return ready();
            s.changed.wait_until(lock, std::min(until, now + kLook));
        }
        return true;
    }

    std::shared_ptr<State> state_;
};

template <class T>
typename SharedBuilds<T>::Built SharedBuilds<T>::get(const std::function<Built()>& build,
                                                     const std::function<bool()>& giveUp) {
    const std::shared_ptr<State> state = state_;
    State& s = *state;
    std::unique_lock lock(s.mutex);
    if (s.mayShare())
        if (auto value = s.latest.lock()) return Built{value, s.latestBytes, "", false};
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
    // Room for a build of the last one's size beside the builds holders have; a caller sharing
    // one of those meanwhile is as good.
    const bool room = waitUntil(s, lock, Clock::now() + s.limits.maxWait, giveUp,
                                [&] { return s.mayShare() || s.hasRoom(); });
    std::shared_ptr<T> shared = s.mayShare() ? s.latest.lock() : nullptr;
    Built result;
    if (shared) {
        result = Built{shared, s.latestBytes, "", false};
    } else if (!room) {
        result = Built{nullptr, 0,
                       "busy: " + s.names.held + " still being sent hold " + std::to_string(s.held) + " of " +
                           std::to_string(s.limits.bytes) + " bytes; try again shortly",
                       true};
    } else {
        const std::uint64_t versionBefore = s.version();
        const Clock::time_point begun = Clock::now();
        lock.unlock();
        try {
            result = build();
        } catch (...) {
            result = Built{nullptr, 0, s.names.failed, false};
        }
        lock.lock();
        if (result.value) {
            // Counted while any holder has it; given back when the last one lets go.
            const std::size_t bytes = result.bytes;
            std::shared_ptr<T> owned = std::move(result.value);
            result.value = std::shared_ptr<T>(owned.get(), [owned, counted = state, bytes](T*) mutable {
                owned.reset();
                {
                    std::lock_guard release(counted->mutex);
                    counted->held -= bytes;
                }
                counted->changed.notify_all();
                // The deleter lives as long as `latest` (a weak reference held by the state)
                // points at it: its hold on the state would keep both for ever.
                counted.reset();
            });
            s.held += bytes;
            s.lastSize = bytes;
            s.latest = result.value;
            s.latestBytes = bytes;
            s.latestVersion = versionBefore;
            s.latestBegun = begun;
        }
    }
    mine->result = result;
    mine->done = true;
    s.running = nullptr;
    s.changed.notify_all();
    return result;
}

}  // namespace tvq
