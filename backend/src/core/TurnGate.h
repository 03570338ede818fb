#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace tvq {

// A counting gate: at most `atOnce` holders at a time; past them at most `waiting` callers wait
// for a turn, up to `maxWait` each, and any more are refused at once. A stop (the gate's own, or
// one the owner learns elsewhere and checks through `stopped`) refuses every waiter and later
// caller. The gate only says why a caller was refused; its owner words the refusal.
class TurnGate {
public:
    struct Limits {
        std::size_t atOnce = 1;
        std::size_t waiting = 0;
        std::chrono::milliseconds maxWait{0};
    };

    enum class Outcome { Entered, TooManyWaiting, WaitRanOut, Stopping };

    // What enter() found, counted under the gate's lock when it decided.
    struct Entry {
        Outcome outcome = Outcome::Entered;
        std::size_t working = 0;
        std::size_t waiting = 0;
        Limits limits;
    };

    // `stopped`, when given, is asked under the gate's lock (it must not take a lock that is
    // held while wake() is called); wake() makes waiters look at it again.
    explicit TurnGate(Limits limits, std::function<bool()> stopped = {});

    // Held while a turn is used; an empty one (false) was refused.
    class Pass {
    public:
        Pass() = default;
        Pass(Pass&& other) noexcept;
        Pass& operator=(Pass&& other) noexcept;
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass() { release(); }
        explicit operator bool() const { return gate_ != nullptr; }

    private:
        friend class TurnGate;
        void release();
        TurnGate* gate_ = nullptr;
    };

    // A pass, possibly after a wait for a turn; `entry` says how it went. `beforeWait`, when
    // given, runs just before a wait, with the gate's lock given back (an owner arms its stop
    // wake there, only when a caller really waits).
    Pass enter(Entry& entry, const std::function<void()>& beforeWait = {});

    // Ends every wait (refused); later entries are refused at once.
    void stop();
    // Makes every waiter look at the stop and the limits again.
    void wake();

    // At least one holder at once, whatever is asked.
    void setLimits(Limits limits);
    Limits limits() const;
    std::size_t working() const;
    std::size_t waiting() const;

private:
    void leave();
    bool stoppingLocked() const;
    Entry entryLocked(Outcome outcome) const;

    const std::function<bool()> stopped_;
    mutable std::mutex mutex_;
    std::condition_variable turn_;
    Limits limits_;
    std::size_t working_ = 0;
    std::size_t waiting_ = 0;
    bool stopping_ = false;
};

} // namespace tvq
