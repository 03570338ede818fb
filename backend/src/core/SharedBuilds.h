#pragma once
// One large built text (an export, a listing, the store's snapshot for a browser) shared by the
// callers that want it at about the same time, with the builds still held counted against a
// budget of bytes:
// - a caller shares the newest build while a holder still has it and it holds what the caller
//   must see: the source's version (a count of the changes people make) the same as when it
//   began, and begun at most `freshFor` before the caller asked (what else it shows, live values,
//   may be that old). Past `freshFor` it is shared only when the builds held fill the budget, or
//   the caller's share of the pool is spent, and the version is still the same;
// - a caller whose build cannot start at once waits for the build after the running one and
//   shares it: that build starts after the caller asked, so it holds every change made before;
// - the builds held count against the budget until their last holder lets go: a new build waits
//   for room (the size of the last one) and the caller is refused with the reason when its wait,
//   `maxWait` from when it asked, runs out. The one build of a source larger than the budget
//   always fits.
// - with a pool, a caller that names itself (its key and client) is charged for the builds it
//   makes while anyone holds them, within its share of the pool: so the builds one client's slow
//   readers hold never leave another caller without room, and the budget bounds only the builds
//   made to refresh live values. A caller refused by its share is refused by its own readers.

#include "core/SharePool.h"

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

    SharedBuilds(Limits limits, std::function<std::uint64_t()> version, Names names,
                 std::shared_ptr<SharePool> pool = nullptr)
        : state_(std::make_shared<State>(limits, std::move(version), std::move(names), std::move(pool))) {}

    // A build shared or made by `build`. `giveUp`, when given, is asked while the caller waits
    // (at least every 0.1 s): once it says so the wait ends as if it had run out. `caller`, with a
    // pool, is charged for a build it makes.
    Built get(const std::function<Built()>& build, const std::function<bool()>& giveUp = {},
              const SharePool::Holder* caller = nullptr);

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
        State(Limits l, std::function<std::uint64_t()> v, Names n, std::shared_ptr<SharePool> p)
            : limits(l), version(std::move(v)), names(std::move(n)), pool(std::move(p)) {}
        const Limits limits;
        const std::function<std::uint64_t()> version;
        const Names names;
        const std::shared_ptr<SharePool> pool;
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

        // Whether the newest build holds every change people made (it may not be held any more).
        // Asks without holding it: a reference dropped under the lock could be its last, whose
        // release takes the lock.
        bool newestIsCurrent() const { return !latest.expired() && latestVersion == version(); }
        // Whether it was begun at most `freshFor` before `asked`, in whole milliseconds rounded up:
        // a freshness of milliseconds::max() (never stale) does not fit the clock's nanoseconds.
        bool freshFor(Clock::time_point asked) const {
            return std::chrono::ceil<std::chrono::milliseconds>(asked - latestBegun) <= limits.freshFor;
        }
        bool budgetFull() const { return held != 0 && held + lastSize > limits.bytes; }
    };

    // What a caller that asked at `asked` does now: share the newest build, make one (holding
    // `claim` for it, with a pool), or wait.
    enum class Step { Share, Make, Wait };
    static Step nextStep(State& s, Clock::time_point asked, const SharePool::Holder* caller, SharePool::Claim& claim,
                         std::string& refusal) {
        const bool current = s.newestIsCurrent();
        if (current && (s.freshFor(asked) || s.budgetFull())) return Step::Share;
        if (!s.pool || !caller) {
            if (!s.budgetFull()) return Step::Make;
            refusal = s.names.held + " still being sent hold " + std::to_string(s.held) + " of " +
                      std::to_string(s.limits.bytes) + " bytes";
            return Step::Wait;
        }
        // At least a byte (a first build's size is not known), never more than one share: the one
        // build of a source larger than a share fits when the caller holds nothing else.
        const std::uint64_t share = s.pool->limits().perKey;
        const std::uint64_t places = std::clamp<std::uint64_t>(s.lastSize, 1, std::max<std::uint64_t>(share, 1));
        std::string why;
        claim = s.pool->take(*caller, places, why);
        if (claim) return Step::Make;
        if (current) return Step::Share;
        refusal = s.names.held + " still being sent: " + why + " bytes";
        return Step::Wait;
    }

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
                                                     const std::function<bool()>& giveUp,
                                                     const SharePool::Holder* caller) {
    const std::shared_ptr<State> state = state_;
    State& s = *state;
    const Clock::time_point asked = Clock::now();
    // Every wait of this caller together, for the build before its own and for room.
    const Clock::time_point until = asked + std::min<Clock::duration>(s.limits.maxWait, std::chrono::hours(24));
    std::unique_lock lock(s.mutex);
    SharePool::Claim claim;
    std::string refusal = s.names.held + " are being built";
    std::shared_ptr<Build> awaited;  // a build begun after this caller asked: its result is this caller's
    const auto shareable = [&] { return s.newestIsCurrent() && s.freshFor(asked); };
    const auto refused = [&] { return Built{nullptr, 0, "busy: " + refusal + "; try again shortly", true}; };
    for (;;) {
        if (awaited && awaited->done) {
            if (!awaited->result.busy) return awaited->result;
            awaited = nullptr;  // refused by its maker's share, not this caller's: a turn of its own
        }
        if (shareable())
            if (auto value = s.latest.lock()) return Built{value, s.latestBytes, "", false};
        if (s.running) {
            // Waits for the build after the running one, shared by all who wait for it.
            if (!awaited) awaited = s.next ? s.next : (s.next = std::make_shared<Build>());
            const std::shared_ptr<Build> next = awaited;
            if (!waitUntil(s, lock, until, giveUp, [&] { return next->done || !s.running || shareable(); }))
                return refused();
            continue;
        }
        // None is built: this caller makes one (the one those waiting for the next share), when
        // there is room; meanwhile another caller may make one for all.
        Step step = Step::Wait;
        const bool decided = waitUntil(s, lock, until, giveUp, [&] {
            if (s.running || (awaited && awaited->done)) return true;
            step = nextStep(s, asked, caller, claim, refusal);
            return step != Step::Wait;
        });
        if (step == Step::Share) {
            if (auto value = s.latest.lock()) return Built{value, s.latestBytes, "", false};
            claim.release();
            continue;
        }
        if (step == Step::Make) {
            if (!awaited) awaited = std::make_shared<Build>();
            if (s.next == awaited) s.next = nullptr;
            s.running = awaited;
            break;
        }
        if (!decided) return refused();
    }
    const std::shared_ptr<Build> mine = awaited;
    const std::uint64_t versionBefore = s.version();
    const Clock::time_point begun = Clock::now();
    lock.unlock();
    Built result;
    try {
        result = build();
    } catch (...) {
        result = Built{nullptr, 0, s.names.failed, false};
    }
    std::shared_ptr<SharePool::Claim> charged;
    if (result.value && claim) {
        // The claim follows the build's size; past the share the build is held all the same.
        if (result.bytes > claim.held()) {
            std::string ignored;
            claim.grow(result.bytes - claim.held(), ignored);
        }
        charged = std::make_shared<SharePool::Claim>(std::move(claim));
    }
    claim.release();
    lock.lock();
    if (result.value) {
        // Counted while any holder has it; given back when the last one lets go.
        const std::size_t bytes = result.bytes;
        std::shared_ptr<T> owned = std::move(result.value);
        result.value = std::shared_ptr<T>(owned.get(), [owned, counted = state, bytes, charged](T*) mutable {
            owned.reset();
            if (charged) charged->release();
            {
                std::lock_guard release(counted->mutex);
                counted->held -= bytes;
            }
            counted->changed.notify_all();
            // The deleter lives as long as `latest` (a weak reference held by the state)
            // points at it: its hold on the state would keep both for ever.
            counted.reset();
            charged.reset();
        });
        s.held += bytes;
        s.lastSize = bytes;
        s.latest = result.value;
        s.latestBytes = bytes;
        s.latestVersion = versionBefore;
        s.latestBegun = begun;
    }
    mine->result = result;
    mine->done = true;
    s.running = nullptr;
    s.changed.notify_all();
    return result;
}

}  // namespace tvq
