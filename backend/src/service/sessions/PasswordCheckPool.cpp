#include "service/sessions/PasswordCheckPool.h"

#include "core/WorkerPlace.h"

#include <algorithm>
#include <iterator>
#include <thread>
#include <vector>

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
        since_ = other.since_;
    }
    return *this;
}

void PasswordCheckPool::Turn::end()
{
    if (claim_ && pool_)
        pool_->ended(claim_, standing_, std::chrono::steady_clock::now() - since_);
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

PasswordCheckPool::Order PasswordCheckPool::orderOf(const Caller& caller, std::uint64_t arrival) const
{
    if (caller.privileged)
        return {kPrivileged, 0, 0, 0, arrival};
    const int rank = caller.rankNow ? caller.rankNow() : caller.rank;
    // A client that guessed wrong or came back before its "Retry-After" stands behind every one
    // that did neither, a device holder too (LoginThrottle::lineRank doubles what it counts).
    const bool heedless = caller.rankNow ? rank >= 2 : rank > 0;
    const auto served = lastServed_.find(caller.key);
    return {standingOf(caller) + (heedless ? kStandings : 0), rank, places_->heldByClient(caller.key),
            served == lastServed_.end() ? 0 : served->second, arrival};
}

std::vector<PasswordCheckPool::Waiter*> PasswordCheckPool::ordered() const
{
    std::vector<std::pair<Order, Waiter*>> orders;
    orders.reserve(line_.size());
    for (Waiter* waiter : line_)
        orders.emplace_back(orderOf(waiter->caller, waiter->arrival), waiter);
    std::sort(orders.begin(), orders.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Waiter*> line;
    line.reserve(orders.size());
    for (const auto& [order, waiter] : orders)
        line.push_back(waiter);
    return line;
}

std::size_t PasswordCheckPool::withinWait(Standing standing) const
{
    const std::size_t places = standing == kPrivileged ? limits_.checks + limits_.deviceReserve + limits_.reserve
                               : standing == kDevice   ? limits_.checks + limits_.deviceReserve
                                                       : limits_.checks;
    const auto pace = std::max<std::chrono::microseconds>(pace_, std::chrono::milliseconds(1));
    const auto rounds = static_cast<std::size_t>(std::chrono::microseconds(limits_.maxWait) / pace);
    return std::max<std::size_t>(1, places * std::max<std::size_t>(1, rounds));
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
    if (claim) {
        ++runningBy_[standing];
        lastServed_[caller.key] = ++grants_;
        if (lastServed_.size() > 2 * limits_.waiting + 4096) {
            // Only who was served lately matters for turns: forget the rest.
            for (auto it = lastServed_.begin(); it != lastServed_.end();)
                it = grants_ - it->second > 4096 ? lastServed_.erase(it) : std::next(it);
        }
    }
    return claim;
}

void PasswordCheckPool::granted(Turn& turn, SharePool::Claim claim, const Caller& caller)
{
    turn.pool_ = this;
    turn.claim_ = std::move(claim);
    turn.standing_ = standingOf(caller);
    turn.since_ = std::chrono::steady_clock::now();
}

bool PasswordCheckPool::browserAlreadyIn(const Caller& caller) const
{
    if (caller.browser.empty())
        return false;
    if (places_->heldBy(caller.browser) > 0)
        return true;
    for (const Waiter* waiter : line_)
        if (waiter->caller.browser == caller.browser)
            return true;
    return false;
}

std::size_t PasswordCheckPool::waitingOf(const std::string& key) const
{
    std::size_t waiting = 0;
    for (const Waiter* waiter : line_)
        waiting += waiter->caller.key == key;
    return waiting;
}

bool PasswordCheckPool::guesser(const Caller& caller)
{
    return !caller.privileged && !caller.device && caller.rank > 0;
}

PasswordCheckPool::Turn PasswordCheckPool::enter(const Caller& caller, std::string& refusal, Refused* why)
{
    Turn turn;
    Refused refused = Refused::None;
    const auto busy = [&] {
        refused = Refused::Busy;
        refusal = "password checks are busy (" + std::to_string(places_->inUse()) + " running, " +
                  std::to_string(line_.size()) + " waiting); try again shortly";
    };
    const auto tell = [&] {
        if (why)
            *why = refused;
    };
    std::unique_lock lock(mutex_);
    if (stopping_) {
        refused = Refused::Stopping;
        refusal = kStopping;
        tell();
        return turn;
    }
    if (browserAlreadyIn(caller)) {
        // A browser sends one login at a time: its other login is still running or waiting.
        refused = Refused::OneAtATime;
        refusal = "one login at a time: this browser's other login is still being checked; try again shortly";
        tell();
        return turn;
    }
    // A place is free while others wait only when none of them may take it (the reserve):
    // taking it passes nobody.
    SharePool::Refusal took = SharePool::Refusal::None;
    if (auto claim = tryTake(caller, took)) {
        granted(turn, std::move(claim), caller);
        return turn;
    }
    const auto wait = std::min(guesser(caller) ? limits_.guesserWait : limits_.maxWait, limits_.maxWait);
    if (wait <= std::chrono::milliseconds::zero() || waitingOf(caller.key) >= limits_.waitingPerClient) {
        busy();
        tell();
        return turn;
    }
    Waiter me;
    me.caller = caller;
    me.arrival = arrivals_++;
    line_.push_back(&me);
    if (!trimLine(&me)) {
        busy();
        tell();
        return turn;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    WorkerPlace* given = givePlace(lock);
    changed_.wait_until(lock, deadline, [&] { return me.state != State::Waiting; });
    if (me.state == State::Waiting) {
        line_.erase(std::find(line_.begin(), line_.end(), &me));
        me.state = State::Refused;
    }
    if (given) {
        lock.unlock();
        given->retake();
        lock.lock();
    }
    if (me.state == State::Granted) {
        granted(turn, std::move(me.claim), caller);
        return turn;
    }
    if (stopping_) {
        refused = Refused::Stopping;
        refusal = kStopping;
    } else {
        busy();
    }
    tell();
    return turn;
}

void PasswordCheckPool::refuse(Waiter* waiter)
{
    waiter->state = State::Refused;
    line_.erase(std::find(line_.begin(), line_.end(), waiter));
    changed_.notify_all();
}

bool PasswordCheckPool::trimLine(const Waiter* newcomer)
{
    // Whoever stands so far back that the places would not come to it within maxWait, by the pace
    // checks have run at, is told to come back now rather than then.
    const std::vector<Waiter*> line = ordered();
    bool stays = true;
    for (std::size_t at = 0; at < line.size(); ++at) {
        Waiter* waiter = line[at];
        const bool past = at >= withinWait(standingOf(waiter->caller)) || at >= limits_.waiting;
        if (!past)
            continue;
        if (waiter == newcomer) {
            line_.erase(std::find(line_.begin(), line_.end(), waiter));
            stays = false;
        } else {
            refuse(waiter);
        }
    }
    return stays;
}

void PasswordCheckPool::handOut()
{
    // Each freed place to the best-ranked waiter that may take it, by what each client has done
    // up to now; again while places last.
    for (;;) {
        bool gave = false;
        for (Waiter* waiter : ordered()) {
            SharePool::Refusal why = SharePool::Refusal::None;
            auto claim = tryTake(waiter->caller, why);
            if (!claim)
                continue;
            waiter->claim = std::move(claim);
            waiter->state = State::Granted;
            line_.erase(std::find(line_.begin(), line_.end(), waiter));
            changed_.notify_all();
            gave = true;
            break;
        }
        if (!gave)
            return;
    }
}

void PasswordCheckPool::ended(SharePool::Claim& claim, int standing, std::chrono::steady_clock::duration took)
{
    std::lock_guard lock(mutex_);
    claim.release();
    --runningBy_[standing];
    // The pace of checks, what a wait is reckoned by: a quarter of each new one's time.
    const auto tookUs = std::chrono::duration_cast<std::chrono::microseconds>(took);
    pace_ = (3 * pace_ + std::min<std::chrono::microseconds>(tookUs, std::chrono::seconds(10))) / 4;
    handOut();
}

void PasswordCheckPool::turnedGuesser(const std::string& key)
{
    std::lock_guard lock(mutex_);
    refuseWaitingStrangers(key);
}

void PasswordCheckPool::refuseWaitingStrangers(const std::string& key)
{
    const std::vector<Waiter*> line = line_;
    for (Waiter* waiter : line)
        if (waiter->caller.key == key && standingOf(waiter->caller) == kStranger)
            refuse(waiter);
}

void PasswordCheckPool::stop()
{
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (Waiter* waiter : line_)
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

std::chrono::milliseconds PasswordCheckPool::pace() const
{
    std::lock_guard lock(mutex_);
    return std::chrono::duration_cast<std::chrono::milliseconds>(pace_);
}

} // namespace tvq
