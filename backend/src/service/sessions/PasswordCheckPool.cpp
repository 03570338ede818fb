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
        standing_ = other.standing_;
    }
    return *this;
}

void PasswordCheckPool::Turn::end()
{
    if (claim_ && pool_)
        pool_->ended(claim_, standing_);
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
    : limits_(limits),
      places_(SharePool::create({limits.checks + limits.deviceReserve + limits.reserve,
                                 limits.checks + limits.deviceReserve + limits.reserve, 0}))
{
}

PasswordCheckPool::Standing PasswordCheckPool::standingOf(const Caller& caller)
{
    return caller.privileged ? kPrivileged : caller.device ? kDevice : kStranger;
}

PasswordCheckPool::Place PasswordCheckPool::placeOf(const Caller& caller)
{
    const std::size_t inHand = caller.privileged ? 0 : places_->heldByClient(caller.key) + waitingOf(caller.key);
    return {standingOf(caller), caller.privileged ? 0 : caller.rank, inHand, arrivals_++};
}

SharePool::Holder PasswordCheckPool::holderOf(const Caller& caller)
{
    return {caller.browser.empty() ? caller.key : caller.browser, caller.privileged, caller.key};
}

SharePool::Claim PasswordCheckPool::tryTake(const Caller& caller, SharePool::Refusal& why)
{
    // Each running check fills the places of its own standing first: strangers may use only the
    // open places, device holders those and their own, privileged callers any.
    const Standing standing = standingOf(caller);
    const std::size_t strangers = runningBy_[kStranger];
    const std::size_t strangersAndDevices = strangers + runningBy_[kDevice];
    const bool room = (standing == kPrivileged || strangersAndDevices < limits_.checks + limits_.deviceReserve) &&
                      (standing != kStranger || strangers < limits_.checks);
    if (!room) {
        why = SharePool::Refusal::Pool;
        return {};
    }
    std::string unused;
    auto claim = places_->take(holderOf(caller), 1, unused, &why);
    if (claim)
        ++runningBy_[standing];
    return claim;
}

void PasswordCheckPool::granted(Turn& turn, SharePool::Claim claim, const Caller& caller)
{
    turn.pool_ = this;
    turn.claim_ = std::move(claim);
    turn.standing_ = standingOf(caller);
}

bool PasswordCheckPool::browserAlreadyIn(const Caller& caller) const
{
    if (caller.browser.empty())
        return false;
    if (places_->heldBy(caller.browser) > 0)
        return true;
    for (const auto& [place, waiter] : line_)
        if (waiter->caller.browser == caller.browser)
            return true;
    return false;
}

std::size_t PasswordCheckPool::waitingOf(const std::string& key) const
{
    std::size_t waiting = 0;
    for (const auto& [place, waiter] : line_)
        waiting += waiter->caller.key == key;
    return waiting;
}

bool PasswordCheckPool::guesser(const Caller& caller)
{
    return !caller.privileged && !caller.device && caller.rank > 0;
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
    if (browserAlreadyIn(caller)) {
        busy(); // a browser sends one login at a time: the second is no user's
        return turn;
    }
    const Place place = placeOf(caller);
    // A place is free while others wait only when none of them may take it (the reserve):
    // taking it passes nobody.
    SharePool::Refusal why = SharePool::Refusal::None;
    if (auto claim = tryTake(caller, why)) {
        granted(turn, std::move(claim), caller);
        return turn;
    }
    const auto wait = guesser(caller) ? limits_.guesserWait : limits_.maxWait;
    if (wait <= std::chrono::milliseconds::zero() || waitingOf(caller.key) >= limits_.waitingPerClient ||
        (line_.size() >= limits_.waiting && !makeRoom(place))) {
        busy();
        return turn;
    }
    Waiter me;
    me.caller = caller;
    line_.emplace(place, &me);
    const auto deadline = std::chrono::steady_clock::now() + wait;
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
        granted(turn, std::move(me.claim), caller);
    } else if (stopping_) {
        refusal = kStopping;
    } else {
        busy();
    }
    return turn;
}

bool PasswordCheckPool::makeRoom(const Place& place)
{
    if (line_.empty() || !(place < std::prev(line_.end())->first))
        return false;
    // The newcomer ranks ahead of the last in line: that one is told to come back.
    auto last = std::prev(line_.end());
    last->second->state = State::Refused;
    line_.erase(last);
    changed_.notify_all();
    return true;
}

void PasswordCheckPool::handOut()
{
    // In line order while places last; privileged callers stand first, so whoever finds no
    // place leaves none for anyone behind it either.
    for (auto it = line_.begin(); it != line_.end();) {
        Waiter& waiter = *it->second;
        SharePool::Refusal why = SharePool::Refusal::None;
        auto claim = tryTake(waiter.caller, why);
        if (!claim)
            break;
        waiter.claim = std::move(claim);
        waiter.state = State::Granted;
        it = line_.erase(it);
        changed_.notify_all();
    }
}

void PasswordCheckPool::ended(SharePool::Claim& claim, int standing)
{
    std::lock_guard lock(mutex_);
    claim.release();
    --runningBy_[standing];
    handOut();
}

void PasswordCheckPool::turnedGuesser(const std::string& key)
{
    std::lock_guard lock(mutex_);
    refuseWaitingStrangers(key);
}

void PasswordCheckPool::refuseWaitingStrangers(const std::string& key)
{
    for (auto it = line_.begin(); it != line_.end();) {
        Waiter& waiter = *it->second;
        if (waiter.caller.key != key || standingOf(waiter.caller) != kStranger) {
            ++it;
            continue;
        }
        waiter.state = State::Refused;
        it = line_.erase(it);
        changed_.notify_all();
    }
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
