#include "service/sessions/PasswordCheckPool.h"

#include "core/WorkerPlace.h"

#include <algorithm>
#include <iterator>
#include <thread>

namespace tvq {

namespace {

const char* const kStopping = "the service is stopping";

// An HTTP worker that waits in line gives its place to a standby thread meanwhile, so the wait
// of a few checks never holds the workers that answer everyone else.
WorkerPlace* givePlace(std::unique_lock<std::mutex>& lock)
{
    WorkerPlace* place = WorkerPlace::current();
    if (!place)
        return nullptr;
    lock.unlock(); // the server's own lock is taken to give the place: never under this one
    const bool given = place->release();
    lock.lock();
    return given ? place : nullptr;
}

} // namespace

PasswordCheckPool::Turn& PasswordCheckPool::Turn::operator=(Turn&& other) noexcept
{
    if (this != &other) {
        end();
        pool_ = std::exchange(other.pool_, nullptr);
        claim_ = std::move(other.claim_);
    }
    return *this;
}

void PasswordCheckPool::Turn::end()
{
    if (claim_ && pool_)
        pool_->ended(claim_);
    claim_.release();
}

PasswordCheckPool::Limits PasswordCheckPool::defaultLimits()
{
    Limits limits;
    limits.checks = std::max<std::size_t>(2, std::thread::hardware_concurrency() / 4);
    return limits;
}

PasswordCheckPool& PasswordCheckPool::shared()
{
    static PasswordCheckPool pool(defaultLimits());
    return pool;
}

PasswordCheckPool::PasswordCheckPool(Limits limits)
    : limits_(limits), places_(SharePool::create({limits.checks + limits.reserve, 1, limits.reserve}))
{
}

PasswordCheckPool::Place PasswordCheckPool::placeOf(const Caller& caller)
{
    return {{caller.privileged ? 0 : 1, caller.privileged ? 0 : caller.rank}, arrivals_++};
}

SharePool::Claim PasswordCheckPool::tryTake(const Caller& caller, SharePool::Refusal& why)
{
    std::string unused;
    return places_->take({caller.key, caller.privileged}, 1, unused, &why);
}

PasswordCheckPool::Turn PasswordCheckPool::enter(const Caller& caller, std::string& refusal)
{
    Turn turn;
    const auto busy = [&] {
        refusal = "password checks are busy (" + std::to_string(places_->inUse()) + " running, " +
                  std::to_string(line_.size()) + " waiting); try again shortly";
    };
    std::unique_lock lock(mutex_);
    if (stopping_) {
        refusal = kStopping;
        return turn;
    }
    const Place place = placeOf(caller);
    // A place is free while others wait only when none of them may take it (their own check
    // runs, or it is the reserve): taking it passes nobody.
    SharePool::Refusal why = SharePool::Refusal::None;
    if (auto claim = tryTake(caller, why)) {
        turn.pool_ = this;
        turn.claim_ = std::move(claim);
        return turn;
    }
    if (line_.size() >= limits_.waiting) {
        if (line_.empty() || !(place < std::prev(line_.end())->first)) {
            busy();
            return turn;
        }
        // The newcomer ranks ahead of the last in line: that one is told to come back.
        auto last = std::prev(line_.end());
        last->second->state = State::Refused;
        line_.erase(last);
        changed_.notify_all();
    }
    Waiter me;
    me.caller = caller;
    line_.emplace(place, &me);
    const auto deadline = std::chrono::steady_clock::now() + limits_.maxWait;
    WorkerPlace* given = givePlace(lock);
    changed_.wait_until(lock, deadline, [&] { return me.state != State::Waiting; });
    if (me.state == State::Waiting) {
        line_.erase(place);
        me.state = State::Refused;
    }
    if (given) {
        lock.unlock();
        given->retake();
        lock.lock();
    }
    if (me.state == State::Granted) {
        turn.pool_ = this;
        turn.claim_ = std::move(me.claim);
    } else if (stopping_) {
        refusal = kStopping;
    } else {
        busy();
    }
    return turn;
}

void PasswordCheckPool::handOut()
{
    for (auto it = line_.begin(); it != line_.end();) {
        Waiter& waiter = *it->second;
        SharePool::Refusal why = SharePool::Refusal::None;
        if (auto claim = tryTake(waiter.caller, why)) {
            waiter.claim = std::move(claim);
            waiter.state = State::Granted;
            it = line_.erase(it);
            changed_.notify_all();
            continue;
        }
        // A client whose own check still runs lets the next go; otherwise no place is left
        // for this one, nor for anyone behind it but privileged callers (who stand first).
        if (why == SharePool::Refusal::Share || waiter.caller.privileged) {
            ++it;
            continue;
        }
        break;
    }
}

void PasswordCheckPool::ended(SharePool::Claim& claim)
{
    std::lock_guard lock(mutex_);
    claim.release();
    handOut();
}

void PasswordCheckPool::stop()
{
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& [place, waiter] : line_)
        waiter->state = State::Refused;
    line_.clear();
    changed_.notify_all();
}

std::size_t PasswordCheckPool::running() const
{
    return places_->inUse();
}

std::size_t PasswordCheckPool::waiting() const
{
    std::lock_guard lock(mutex_);
    return line_.size();
}

} // namespace tvq
