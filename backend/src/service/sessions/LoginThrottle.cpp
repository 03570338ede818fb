/*
 * Keeps one record per client key, in a capped map under one mutex: wrong passwords, early
 * returns, the lock-out and the hold. Callers ask retryAfter, heldOff or early before a try, and
 * its outcome goes to failed, succeeded or refusedBusy; rank and lineRank turn the counts into a
 * standing. The order matters, because refusedBusy reads the flag that heldOff or early left in
 * the record. Stale records go when next looked up or when room is needed.
 */
#include "service/sessions/LoginThrottle.h"

#include <algorithm>

namespace tvq {

namespace {

int wholeSecondsUntil(LoginThrottle::Clock::time_point until, LoginThrottle::Clock::time_point now)
{
    if (until <= now)
        return 0;
    // Rounded up from milliseconds: 1200 ms left gives (1200 + 999) / 1000 = 2, exactly 1000 gives
    // 1, and a rest under one millisecond is cut to 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
    return int((left.count() + 999) / 1000);
}

CapLimits recordLimits()
{
    CapLimits limits;
    limits.maxEntries = LoginThrottle::kMaxAddresses;
    limits.maxKeyBytes = LoginThrottle::kMaxKeyBytes;
    return limits;
}

} // namespace

LoginThrottle::LoginThrottle(std::function<Clock::time_point()> now)
    : now_(std::move(now)), records_("login throttle records", recordLimits())
{
}

LoginThrottle& LoginThrottle::shared()
{
    static LoginThrottle throttle;
    return throttle;
}

const LoginThrottle::Record* LoginThrottle::liveRecord(const std::string& key, Clock::time_point now)
{
    const Record* r = records_.find(key);
    if (r && now - r->last >= kForgetAfter && r->lockedUntil <= now && r->heldUntil <= now) {
        records_.erase(key);
        return nullptr;
    }
    return r;
}

int LoginThrottle::retryAfter(const std::string& key)
{
    std::lock_guard lock(mutex_);
    const auto now = now_();
    const Record* r = liveRecord(key, now);
    return r ? wholeSecondsUntil(r->lockedUntil, now) : 0;
}

namespace {

bool pastGrace(const LoginThrottle::Clock::time_point since, const LoginThrottle::Clock::time_point until,
               const LoginThrottle::Clock::time_point now)
{
    return now < until && now - since >= LoginThrottle::kBurstGrace;
}

void addEarly(int& early)
{
    // Capped, so endless early tries cannot overflow the count.
    early = std::min(early + 1, 1 << 20);
}

} // namespace

int LoginThrottle::heldOff(const std::string& key)
{
    std::lock_guard lock(mutex_);
    const auto now = now_();
    if (!liveRecord(key, now))
        return 0;
    // liveRecord hands out a const pointer, so the record is fetched again to change it; the lock
    // is still held, so it is there.
    Record& r = *records_.find(key);
    r.lastTryEarly = cameBackEarly(r, now);
    if (r.lastTryEarly) {
        addEarly(r.early);
        // Only an early try refreshes the record here: merely asking does not put off its
        // forgetting.
        r.last = now;
    }
    return wholeSecondsUntil(r.heldUntil, now);
}

bool LoginThrottle::early(const std::string& key)
{
    std::lock_guard lock(mutex_);
    const auto now = now_();
    if (!liveRecord(key, now))
        return false;
    Record& r = *records_.find(key);
    r.lastTryEarly = cameBackEarly(r, now);
    return r.lastTryEarly;
}

bool LoginThrottle::cameBackEarly(Record& r, Clock::time_point now)
{
    while (!r.owed.empty() && r.owed.front() + kOwedFor < now)
        r.owed.pop_front();
    // With a return owed at 1.0 s and a newer hold from 0.9 s to 1.9 s, a try at 1.5 s takes up
    // the return and is not early; a second one then finds none owed, is 600 ms into the hold and
    // counts as early.
    if (!r.owed.empty() && r.owed.front() <= now) {
        r.owed.pop_front(); // a browser back when it was told, in a hold or after it
        return false;
    }
    return pastGrace(r.heldSince, r.heldUntil, now);
}

void LoginThrottle::countEarly(const std::string& key)
{
    touch(key, [](Record& r, Clock::time_point) { addEarly(r.early); });
}

int LoginThrottle::rank(const std::string& key)
{
    std::lock_guard lock(mutex_);
    const Record* r = liveRecord(key, now_());
    return r ? r->failures + r->early : 0;
}

int LoginThrottle::lineRank(const std::string& key)
{
    std::lock_guard lock(mutex_);
    const auto now = now_();
    const Record* r = liveRecord(key, now);
    // The cap keeps the doubling within an int. Three failures and one early try give 8, or 9
    // while held off.
    return r ? 2 * std::min(r->failures + r->early, 1 << 24) + (r->heldUntil > now ? 1 : 0) : 0;
}

int LoginThrottle::failures(const std::string& key)
{
    std::lock_guard lock(mutex_);
    const Record* r = liveRecord(key, now_());
    return r ? r->failures : 0;
}

void LoginThrottle::onForgotten(Forgotten forgotten)
{
    std::lock_guard lock(mutex_);
    forgotten_ = std::move(forgotten);
}

LoginThrottle::Record* LoginThrottle::recordOf(const std::string& key, Clock::time_point now)
{
    if (Record* r = records_.find(key)) {
        if (now - r->last >= kForgetAfter)
            *r = Record{};
        return r;
    }
    // Room is made before the put, so a full table costs an old record, not the new one.
    makeRoom(now);
    if (!records_.put(key, Record{}))
        return nullptr;
    return records_.find(key);
}

int LoginThrottle::failed(const std::string& key)
{
    std::lock_guard lock(mutex_);
    const auto now = now_();
    Record* r = recordOf(key, now);
    if (!r)
        return 0;
    r->last = now;
    if (++r->failures <= kFreeFailures)
        return 0;
    // 1, 2, 4, ... seconds; the shift stops growing long before it could overflow.
    const int doublings = std::min(r->failures - kFreeFailures - 1, 16);
    // The fifth failure locks for 1 s, the tenth for 32 s, and the eleventh's 64 s is cut to 60.
    const auto lockout = std::min<std::chrono::seconds>(kFirstLock * (1 << doublings), kMaxLock);
    r->lockedUntil = now + lockout;
    return int(lockout.count());
}

void LoginThrottle::touch(const std::string& key, const std::function<void(Record&, Clock::time_point)>& change)
{
    std::lock_guard lock(mutex_);
    const auto now = now_();
    Record* r = recordOf(key, now);
    if (!r)
        return;
    r->last = now;
    // Runs under mutex_, which is not recursive: the change must not call a locking method.
    change(*r, now);
}

int LoginThrottle::refusedBusy(const std::string& key, std::chrono::seconds hold)
{
    // Stands as the answer when no record can be kept and the change below never runs.
    int left = int(hold.count());
    touch(key, [&](Record& r, Clock::time_point now) {
        // A running hold is not extended, so repeated refusals cannot push its end away.
        if (r.heldUntil <= now) {
            r.heldSince = now;
            r.heldUntil = now + hold;
        }
        left = std::max(1, wholeSecondsUntil(r.heldUntil, now));
        if (!r.lastTryEarly) {
            if (r.owed.size() >= kMaxOwed)
                r.owed.pop_front();
            r.owed.push_back(now + std::chrono::seconds(left));
        }
        // The flag covers one try only; left set, it would deny the next refusal its owed return.
        r.lastTryEarly = false;
    });
    return left;
}

void LoginThrottle::succeeded(const std::string& key)
{
    std::lock_guard lock(mutex_);
    Record* r = records_.find(key);
    if (!r)
        return;
    // A record with early tries or a running hold is kept, or a right password would wipe those
    // too.
    if (r->early == 0 && r->heldUntil <= now_()) {
        records_.erase(key);
        return;
    }
    r->failures = 0;
    r->lockedUntil = {};
}

std::size_t LoginThrottle::records()
{
    std::lock_guard lock(mutex_);
    return records_.size();
}

void LoginThrottle::makeRoom(Clock::time_point now)
{
    if (records_.size() < kMaxAddresses)
        return;
    records_.eraseIf([&](const std::string&, const Record& r) {
        return now - r.last >= kForgetAfter && r.lockedUntil <= now && r.heldUntil <= now;
    });
    if (records_.size() < kMaxAddresses)
        return;
    // Still full: forget the client that was heard of longest ago and is not locked out.
    const auto& items = records_.items();
    auto victim = items.end();
    for (auto it = items.begin(); it != items.end(); ++it)
        if (it->second.lockedUntil <= now && (victim == items.end() || it->second.last < victim->second.last))
            victim = it;
    // Every client is locked out: the map's first goes, so that a newcomer can still be recorded.
    if (victim == items.end())
        victim = items.begin();
    // Copied first, because the erase ends the victim's life and the callback still needs both
    // values.
    const std::string key = victim->first;
    const int failures = victim->second.failures;
    records_.erase(key);
    if (forgotten_)
        forgotten_(key, failures);
}

} // namespace tvq
