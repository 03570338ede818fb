#pragma once
// One large built text (an export, a listing, the store's snapshot for a browser) shared by the
// callers that want it at about the same time, with the builds still held counted against a
// budget of bytes:
// - a caller shares the newest build while a holder still has it and it holds what the caller
//   must see: the source's version (a count of the changes people make) the same as when it
//   began, and begun at most `freshFor` (or as long as the newest build took, when longer) before
//   the caller asked (what else it shows, live values, may be that old). Past `freshFor` it is shared only when the builds held fill the budget, or
//   the caller has no room for a build of its own, and the version is still the same;
// - a caller whose build cannot start at once waits for the build after the running one and
//   shares it: that build starts after the caller asked, so it holds every change made before;
// - the builds held count against the budget until their last holder lets go: a new build waits
//   for room (the size of the last one) and the caller is refused with the reason when its wait,
//   `maxWait` from when it asked, runs out. The one build of a source larger than the budget
//   always fits.
// - with a pool, a build counts in the pool's total (all sources together) from when it is made
//   until its last reader lets go, and each caller's readers are charged for the builds they hold,
//   the maker's as any other's, within `readerShare` per caller and per client for this source:
//   a build's charge follows its readers, so a caller is refused for want of a share only by its
//   own readers, and the builds of one source never take the share another source's listing needs.
//   The pool's total (with its reserve for privileged makers) bounds the builds all hold, each
//   counted up to one share (the one build of a source larger than a share always fits): a
//   caller that shares a build adds nothing to it, and is never refused for room.
// - while a hold on the build as it is lives (holdAsItIs), every caller gets the build current
//   when it was taken and none is made: the source is being changed in ways not stored yet.

#include "core/MibText.h"
#include "core/SharePool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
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
        // With a pool: what the readers of one caller, and of one client, may hold of these builds.
        std::uint64_t readerShare = 0;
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

    // `live`, when given, counts the changes of the live members: a build begun while it stood
    // where it stands now is fresh however old it is.
    SharedBuilds(Limits limits, std::function<std::uint64_t()> version, Names names,
                 std::shared_ptr<SharePool> pool = nullptr, std::function<std::uint64_t()> live = {})
        : state_(std::make_shared<State>(limits, std::move(version), std::move(names), std::move(pool),
                                         std::move(live))) {}

    // A build shared or made by `build`. `giveUp`, when given, is asked while the caller waits
    // (at least every 0.1 s): once it says so the wait ends as if it had run out. `caller`, with a
    // pool, is charged for the build it reads.
    Built get(const std::function<Built()>& build, const std::function<bool()>& giveUp = {},
              const SharePool::Holder* caller = nullptr);

    // While the returned hold lives, every caller gets the build current now (made by `build`
    // when none is) and no other is made. When no build could be had (a build of another caller
    // ran past `maxWait`, or this one failed), callers wait for the hold to end.
    std::shared_ptr<void> holdAsItIs(const std::function<Built()>& build);

    // Bytes of the builds holders still have.
    std::size_t bytesHeld() const {
        std::lock_guard lock(state_->mutex);
        return state_->held;
    }

private:
    struct State;
    // One build while anyone holds it.
    struct Held {
        std::shared_ptr<T> value;
        std::size_t bytes = 0;
        std::weak_ptr<State> state;
        SharePool::Claim room;  // its bytes in the pool's total
        struct Reader {
            std::size_t handles = 0;
            SharePool::Claim share;  // of the caller's share, while any of its readers holds it
        };
        std::mutex readersMutex;
        std::map<std::string, Reader> readers;  // by the caller's key

        ~Held() {
            room.release();
            if (const std::shared_ptr<State> s = state.lock()) {
                std::lock_guard lock(s->mutex);
                s->held -= bytes;
                s->changed.notify_all();
            }
        }
        // One reader of `key` lets go; its share is given back with the last.
        void leave(const std::string& key) {
            SharePool::Claim given;
            {
                std::lock_guard lock(readersMutex);
                const auto it = readers.find(key);
                if (it != readers.end() && --it->second.handles == 0) {
                    given = std::move(it->second.share);
                    readers.erase(it);
                }
            }
            if (!given) return;
            given.release();
            if (const std::shared_ptr<State> s = state.lock()) {
                std::lock_guard lock(s->mutex);
                s->changed.notify_all();
            }
        }
    };
    struct Build {
        bool done = false;
        std::shared_ptr<Held> held;  // null when it failed
        std::string error;
        bool busy = false;
    };
    struct State {
        State(Limits l, std::function<std::uint64_t()> v, Names n, std::shared_ptr<SharePool> p,
              std::function<std::uint64_t()> lv)
            : limits(l), version(std::move(v)), live(std::move(lv)), names(std::move(n)), pool(std::move(p)),
              readers(pool ? SharePool::create({SharePool::kNoBound, l.readerShare, 0, l.readerShare, 0, 0})
                           : nullptr) {}
        const Limits limits;
        const std::function<std::uint64_t()> version;
        const std::function<std::uint64_t()> live;
        const Names names;
        const std::shared_ptr<SharePool> pool;     // the room of all sources' builds
        const std::shared_ptr<SharePool> readers;  // the shares of this source's readers
        // Recursive: the last holder of a build may let go under it, which counts its bytes off.
        mutable std::recursive_mutex mutex;
        std::condition_variable_any changed;
        std::shared_ptr<Build> running;  // being built now
        std::shared_ptr<Build> next;     // to start when it ends, shared by all who wait for it
        // The newest build, while a holder still has it.
        std::weak_ptr<Held> latest;
        std::uint64_t latestVersion = 0;
        std::uint64_t latestLive = 0;
        Clock::time_point latestBegun{};
        Clock::duration latestTook{};  // how long the newest build took to make
        std::size_t lastSize = 0;  // of the last build: what the next one makes room for
        std::size_t held = 0;      // bytes of the builds holders have
        std::size_t holds = 0;     // holds on the build as it is (holdAsItIs)
        std::shared_ptr<Held> kept;  // the build they keep

        // Whether the newest build holds every change people made (it may not be held any more).
        bool newestIsCurrent() const { return !latest.expired() && latestVersion == version(); }
        // Whether it was begun at most `freshFor` before `asked`, in whole milliseconds rounded up:
        // a freshness of milliseconds::max() (never stale) does not fit the clock's nanoseconds.
        // Where live members may be stale at all, they may be as old as one build takes: on a
        // starved machine a build longer than `freshFor` would otherwise be stale for everyone
        // who asked while it was made, and each would wait for one of its own.
        bool freshFor(Clock::time_point asked) const {
            if (live && live() == latestLive) return true;
            const auto allowed = limits.freshFor.count() == 0
                                     ? limits.freshFor
                                     : std::max(limits.freshFor, std::chrono::ceil<std::chrono::milliseconds>(latestTook));
            return std::chrono::ceil<std::chrono::milliseconds>(asked - latestBegun) <= allowed;
        }
        std::uint64_t liveNow() const { return live ? live() : 0; }
        bool budgetFull() const { return held != 0 && held + lastSize > limits.bytes; }
        std::uint64_t placesFor(std::uint64_t bytes) const {
            return std::min<std::uint64_t>(bytes, std::max<std::uint64_t>(limits.readerShare, 1));
        }
    };

    static std::string shareRefusal(const State& s, const SharePool::Holder& caller, SharePool::Refusal why) {
        if (why == SharePool::Refusal::Client)
            return s.names.held + " still being sent to this caller's client hold " +
                   mibText(s.readers->heldByClient(caller.client)) + " of its " + mibText(s.limits.readerShare);
        return s.names.held + " still being sent to this caller hold " + mibText(s.readers->heldBy(caller.key)) +
               " of its " + mibText(s.limits.readerShare);
    }
    static std::string roomRefusal(const State& s, const SharePool::Holder& builder, std::uint64_t places) {
        return "listings still being sent hold all " + mibText(s.pool->boundFor(builder, places)) +
               (builder.privileged ? std::string() : std::string(" (the rest is kept for the administrator)"));
    }

    // A reader's hold on `h` for `caller`, charged to its share unless its readers hold `h`
    // already; null, with the reason in `refusal`, when its share has no room for it.
    static std::shared_ptr<T> handOut(State& s, const std::shared_ptr<Held>& h, const SharePool::Holder* caller,
                                      std::string& refusal) {
        const bool charged = s.readers && caller;
        const std::string key = charged ? caller->key : std::string();
        {
            std::lock_guard lock(h->readersMutex);
            auto it = h->readers.find(key);
            if (it == h->readers.end()) {
                typename Held::Reader reader;
                if (charged) {
                    std::string ignored;
                    SharePool::Refusal why = SharePool::Refusal::None;
                    reader.share = s.readers->take(*caller, s.placesFor(h->bytes), ignored, &why);
                    if (!reader.share) {
                        refusal = shareRefusal(s, *caller, why);
                        return nullptr;
                    }
                }
                it = h->readers.emplace(key, std::move(reader)).first;
            }
            ++it->second.handles;
        }
        return std::shared_ptr<T>(h->value.get(), [h, key](T*) { h->leave(key); });
    }

    // A build made by this caller as one to hold, its bytes (up to one share) in the pool's total
    // (`room`) and the caller's share (`share`), grown to its size where they can be.
    static std::shared_ptr<Held> heldOf(const std::shared_ptr<State>& state, Built made, SharePool::Claim room,
                                        SharePool::Claim share, const SharePool::Holder* caller) {
        auto h = std::make_shared<Held>();
        h->value = std::move(made.value);
        h->bytes = made.bytes;
        h->state = state;
        std::string ignored;
        const std::uint64_t places = state->placesFor(made.bytes);
        if (room && places > room.held()) room.grow(places - room.held(), ignored);
        h->room = std::move(room);
        if (share && caller) {
            if (places > share.held()) share.grow(places - share.held(), ignored);
            h->readers.emplace(caller->key, typename Held::Reader{0, std::move(share)});
        }
        return h;
    }
    // Counts `h` as the newest build, begun at `begun` when the source's version was `version` and
    // its live members' `live`.
    static void noteNewest(State& s, const std::shared_ptr<Held>& h, std::uint64_t version, std::uint64_t live,
                           Clock::time_point begun) {
        s.held += h->bytes;
        s.lastSize = h->bytes;
        s.latest = h;
        s.latestVersion = version;
        s.latestLive = live;
        s.latestBegun = begun;
        s.latestTook = Clock::now() - begun;
    }

    // Makes `mine`, the running build, by `build` without the lock (`lock` held when called and
    // when it returns), counted as the newest when it has a value and charged to `room` and
    // `share`; tells those who wait for it. What it made, null when it failed.
    static std::shared_ptr<Held> makeAs(const std::shared_ptr<State>& state, std::unique_lock<std::recursive_mutex>& lock,
                                        const std::shared_ptr<Build>& mine, const std::function<Built()>& build,
                                        SharePool::Claim room, SharePool::Claim share, const SharePool::Holder* caller) {
        State& s = *state;
        s.running = mine;
        const std::uint64_t versionBefore = s.version();
        const std::uint64_t liveBefore = s.liveNow();
        const Clock::time_point begun = Clock::now();
        lock.unlock();
        Built result;
        try {
            result = build();
        } catch (...) {
            result = Built{nullptr, 0, s.names.failed, false};
        }
        mine->error = result.error;
        mine->busy = result.busy;
        std::shared_ptr<Held> made;
        if (result.value) made = heldOf(state, std::move(result), std::move(room), std::move(share), caller);
        lock.lock();
        if (made) noteNewest(s, made, versionBefore, liveBefore, begun);
        mine->held = made;
        mine->done = true;
        s.running = nullptr;
        s.changed.notify_all();
        return made;
    }

    // What a caller that asked at `asked` does now: share the newest build, make one (holding
    // `room` and `share` for it, with a pool), or wait.
    enum class Step { Share, Make, Wait };
    static Step nextStep(State& s, Clock::time_point asked, const SharePool::Holder* caller, SharePool::Claim& room,
                         SharePool::Claim& share, std::string& refusal) {
        const bool current = s.newestIsCurrent();
        if (current && (s.freshFor(asked) || s.budgetFull())) return Step::Share;
        if (!s.pool || !caller) {
            if (!s.budgetFull()) return Step::Make;
            refusal = s.names.held + " still being sent hold " + mibText(s.held) + " of " + mibText(s.limits.bytes);
            return Step::Wait;
        }
        // At least a byte (a first build's size is not known), never more than one share: the one
        // build of a source larger than a share fits when the caller's readers hold nothing else.
        const std::uint64_t places = std::max<std::uint64_t>(s.placesFor(s.lastSize), 1);
        std::string ignored;
        SharePool::Refusal why = SharePool::Refusal::None;
        share = s.readers->take(*caller, places, ignored, &why);
        if (!share) {
            if (current) return Step::Share;
            refusal = shareRefusal(s, *caller, why);
            return Step::Wait;
        }
        const SharePool::Holder builder{"", caller->privileged, ""};
        room = s.pool->take(builder, places, ignored);
        if (room) return Step::Make;
        share.release();
        if (current) return Step::Share;
        refusal = roomRefusal(s, builder, places);
        return Step::Wait;
    }

    // Waits under `lock` for a change, at most 0.1 s; false once `until` has passed or `giveUp`
    // says so.
    static bool waitAWhile(State& s, std::unique_lock<std::recursive_mutex>& lock, Clock::time_point until,
                           const std::function<bool()>& giveUp) {
        const auto now = Clock::now();
        if (now >= until) return false;
        if (giveUp) {
            lock.unlock();
            const bool stop = giveUp();
            lock.lock();
            if (stop) return false;
        }
        s.changed.wait_until(lock, std::min(until, now + std::chrono::milliseconds(100)));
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
    SharePool::Claim room;
    SharePool::Claim share;
    std::string refusal = s.names.held + " are being built";
    std::shared_ptr<Build> awaited;  // a build begun after this caller asked: its result is this caller's
    const auto refused = [&] { return Built{nullptr, 0, "busy: " + refusal + "; try again shortly", true}; };
    const auto handed = [&](const std::shared_ptr<Held>& h) {
        std::shared_ptr<T> value = handOut(s, h, caller, refusal);
        const std::size_t bytes = value ? h->bytes : 0;
        return Built{std::move(value), bytes, "", false};
    };
    for (;;) {
        if (s.holds > 0) {
            if (s.kept)
                if (Built built = handed(s.kept); built.value) return built;
            if (!s.kept) refusal = s.names.held + " wait for changes being stored";
        } else if (awaited && awaited->done) {
            if (!awaited->held) {
                if (!awaited->busy) return Built{nullptr, 0, awaited->error, false};
                awaited = nullptr;  // refused by its maker's share, not this caller's: a turn of its own
                continue;
            }
            if (Built built = handed(awaited->held); built.value) return built;
        } else if (const std::shared_ptr<Held> newest = s.latest.lock();
                   newest && s.newestIsCurrent() && s.freshFor(asked)) {
            if (Built built = handed(newest); built.value) return built;
        } else if (s.running) {
            // Waits for the build after the running one, shared by all who wait for it.
            if (!awaited) awaited = s.next ? s.next : (s.next = std::make_shared<Build>());
        } else {
            // None is built: this caller makes one (the one those waiting for the next share), when
            // there is room; meanwhile another caller may make one for all.
            const Step step = nextStep(s, asked, caller, room, share, refusal);
            if (step == Step::Make) break;
            if (step == Step::Share)
                if (const std::shared_ptr<Held> current = s.latest.lock())
                    if (Built built = handed(current); built.value) return built;
        }
        if (!waitAWhile(s, lock, until, giveUp)) return refused();
    }
    if (!awaited) awaited = std::make_shared<Build>();
    if (s.next == awaited) s.next = nullptr;
    const std::shared_ptr<Build> mine = awaited;
    const std::shared_ptr<Held> made = makeAs(state, lock, mine, build, std::move(room), std::move(share), caller);
    if (!made) return Built{nullptr, 0, mine->error, mine->busy};
    return handed(made);  // its share is taken already
}

template <class T>
std::shared_ptr<void> SharedBuilds<T>::holdAsItIs(const std::function<Built()>& build) {
    const std::shared_ptr<State> state = state_;
    State& s = *state;
    struct Hold {
        std::shared_ptr<State> state;
        ~Hold() {
            std::lock_guard lock(state->mutex);
            if (--state->holds == 0) state->kept = nullptr;
            state->changed.notify_all();
        }
    };
    std::unique_lock lock(s.mutex);
    ++s.holds;  // from here on none is made beside this one
    const std::shared_ptr<Hold> hold(new Hold{state});
    if (s.holds > 1) return hold;
    // A build under way may end after the source changed: it is waited for, and not kept.
    const Clock::time_point until = Clock::now() + std::min<Clock::duration>(s.limits.maxWait, std::chrono::hours(24));
    while (s.running)
        if (!waitAWhile(s, lock, until, {})) return hold;
    if (s.newestIsCurrent()) {
        s.kept = s.latest.lock();
        if (s.kept) return hold;
    }
    if (const std::shared_ptr<Held> made = makeAs(state, lock, std::make_shared<Build>(), build, {}, {}, nullptr))
        s.kept = made;
    return hold;
}

}  // namespace tvq
