/*
 * Counts places under one mutex and hands them out as movable claims that return them when
 * destroyed. Both take and Claim::grow go through admit, which tests the key's share, then the
 * client's, then the pool's bound, and changes the counts only once all three pass. Releasing a
 * claim leads to giveBack, which takes the same counts down again. A claim that was granted shares
 * ownership of its pool, so the pool outlives it.
 */
#include "core/SharePool.h"

#include <utility>

namespace tvq {

SharePool::Claim::Claim(Claim&& other) noexcept
    : pool_(std::move(other.pool_)), holder_(std::move(other.holder_)), held_(std::exchange(other.held_, 0)) {}

SharePool::Claim& SharePool::Claim::operator=(Claim&& other) noexcept {
    // Without this test a self-move would release the claim's own places.
    if (this != &other) {
        release();
        pool_ = std::move(other.pool_);
        holder_ = std::move(other.holder_);
        held_ = std::exchange(other.held_, 0);
    }
    return *this;
}

bool SharePool::Claim::grow(std::uint64_t more, std::string& refusal, Refusal* why) {
    if (!pool_) {
        refusal = "nothing held";
        return false;
    }
    if (!pool_->admit(holder_, more, refusal, why)) return false;
    // Counted only once admitted, so release later gives back exactly what the pool granted.
    held_ += more;
    return true;
}

void SharePool::Claim::release() {
    if (!pool_) return;
    pool_->giveBack(holder_, held_);
    held_ = 0;
    // Dropping the pool makes a second release do nothing, which matters because the destructor
    // calls it again.
    pool_.reset();
}

std::shared_ptr<SharePool> SharePool::create(Limits limits) {
    // The constructor is private, which rules out make_shared; take needs the pool owned by a
    // shared_ptr for shared_from_this.
    return std::shared_ptr<SharePool>(new SharePool(limits));
}

SharePool::Claim SharePool::take(Holder holder, std::uint64_t places, std::string& refusal, Refusal* why) {
    Claim claim;
    // A refused claim has no pool yet, so its destructor gives nothing back.
    if (!admit(holder, places, refusal, why)) return claim;
    claim.pool_ = shared_from_this();
    claim.holder_ = std::move(holder);
    claim.held_ = places;
    return claim;
}

namespace {

std::uint64_t heldIn(const std::map<std::string, std::uint64_t>& held, const std::string& key) {
    auto it = held.find(key);
    return it == held.end() ? 0 : it->second;
}

void takeBack(std::map<std::string, std::uint64_t>& held, const std::string& key, std::uint64_t places) {
    auto it = held.find(key);
    if (it == held.end()) return;
    // Takes off at most what is held, so the count cannot wrap; an entry that reaches zero is
    // erased, keeping the map to current holders.
    it->second -= places < it->second ? places : it->second;
    if (it->second == 0) held.erase(it);
}

std::string inClient(const SharePool::Holder& holder) {
    // The NUL keeps pairs apart that would otherwise join alike, such as "ab" with "c" and "a"
    // with "bc".
    return holder.client + '\0' + holder.key;
}

} // namespace

std::uint64_t SharePool::beyondOwn(std::uint64_t held) const {
    return held > limits_.ownInClient ? held - limits_.ownInClient : 0;
}

bool SharePool::admit(const Holder& holder, std::uint64_t places, std::string& refusal, Refusal* why) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (why) *why = Refusal::None;
    const std::uint64_t own = heldIn(byKey_, holder.key);
    if (own + places > limits_.perKey) {
        if (why) *why = Refusal::Share;
        refusal = "one caller may hold " + std::to_string(limits_.perKey) + " and holds " + std::to_string(own);
        return false;
    }
    const bool hasClient = !holder.client.empty();
    const std::uint64_t client = hasClient ? heldIn(byClient_, holder.client) : 0;
    const std::uint64_t inItsClient = hasClient ? heldIn(byKeyInClient_, inClient(holder)) : 0;
    const std::uint64_t charged = hasClient ? heldIn(chargedToClient_, holder.client) : 0;
    // Only the growth beyond the key's own places is charged. With ownInClient 4, a key holding 3
    // that asks for 3 more goes to 6, and the charge is 2 - 0 = 2.
    const std::uint64_t charge = beyondOwn(inItsClient + places) - beyondOwn(inItsClient);
    if (hasClient && charged + charge > limits_.perClient) {
        if (why) *why = Refusal::Client;
        refusal = "one client may hold " + std::to_string(limits_.perClient);
        if (limits_.ownInClient > 0) refusal += " beyond " + std::to_string(limits_.ownInClient) + " of each key";
        refusal += " and holds " + std::to_string(charged);
        return false;
    }
    const bool few = holdsFew(holder, places);
    // The mutex is not recursive, so this calls boundLocked and not boundFor, which would lock it
    // again.
    const std::uint64_t bound = boundLocked(holder, places);
    if (inUse_ + places > bound) {
        if (why) *why = Refusal::Pool;
        refusal = "all " + std::to_string(bound) + " are taken";
        if (!holder.privileged && !few && limits_.forFew > 0)
            refusal += " (the rest is kept for callers holding few and for the administrator)";
        else if (!holder.privileged)
            refusal += " (the rest is kept for the administrator)";
        return false;
    }
    inUse_ += places;
    // A take of no places leaves no zero entries in the maps.
    if (places > 0) {
        byKey_[holder.key] = own + places;
        if (hasClient) {
            byClient_[holder.client] = client + places;
            byKeyInClient_[inClient(holder)] = inItsClient + places;
            if (charge > 0) chargedToClient_[holder.client] = charged + charge;
        }
    }
    return true;
}

bool SharePool::holdsFew(const Holder& holder, std::uint64_t places) const {
    const std::uint64_t client = holder.client.empty() ? 0 : heldIn(byClient_, holder.client);
    // Judged with the requested places included, and by all the client holds, not only what is
    // charged to it.
    return heldIn(byKey_, holder.key) + places <= limits_.fewPlaces && client + places <= limits_.fewPlaces;
}

std::uint64_t SharePool::boundLocked(const Holder& holder, std::uint64_t places) const {
    if (holder.privileged) return limits_.total;
    // With total 100, reserve 10 and forFew 20, a privileged caller is bound by 100, one holding
    // few by 90 and one holding many by 70.
    const std::uint64_t kept = limits_.reserve + (holdsFew(holder, places) ? 0 : limits_.forFew);
    return limits_.total > kept ? limits_.total - kept : 0;
}

std::uint64_t SharePool::boundFor(const Holder& holder, std::uint64_t places) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return boundLocked(holder, places);
}

void SharePool::giveBack(const Holder& holder, std::uint64_t places) {
    std::lock_guard<std::mutex> lock(mutex_);
    inUse_ -= places < inUse_ ? places : inUse_;
    takeBack(byKey_, holder.key, places);
    if (holder.client.empty()) return;
    takeBack(byClient_, holder.client, places);
    const std::string key = inClient(holder);
    // Read before byKeyInClient_ is lowered, since the charge to return depends on the old count.
    // With ownInClient 4, going from 6 held to 3 returns a charge of 2.
    const std::uint64_t held = heldIn(byKeyInClient_, key);
    const std::uint64_t left = held - (places < held ? places : held);
    takeBack(chargedToClient_, holder.client, beyondOwn(held) - beyondOwn(left));
    takeBack(byKeyInClient_, key, places);
}

void SharePool::setTotal(std::uint64_t total) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set below what is in use, it makes admit refuse until enough places have come back.
    limits_.total = total;
}

void SharePool::setLimits(Limits limits) {
    std::lock_guard<std::mutex> lock(mutex_);
    limits_ = limits;
}

SharePool::Limits SharePool::limits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return limits_;
}

std::uint64_t SharePool::inUse() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inUse_;
}

std::uint64_t SharePool::heldBy(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heldIn(byKey_, key);
}

std::uint64_t SharePool::heldByClient(const std::string& client) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heldIn(byClient_, client);
}

std::uint64_t SharePool::chargedToClient(const std::string& client) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heldIn(chargedToClient_, client);
}

} // namespace tvq
