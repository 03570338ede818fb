/*
 * Limits how many connections one holder may have from one address. A login first fills its own
 * allowance; further connections, and those without a login, are counted in a pool that leaves
 * some room for the address's other browsers. place() hands out a Place that remembers which count
 * it raised, and releasing or overwriting that Place lowers the same count again. One mutex guards
 * the three count maps.
 */
#include "service/front/ConnectionShares.h"

namespace tvq {

namespace {

// The NUL cannot occur in the address text, so two different pairs of address and holder cannot
// run together into the same key.
std::string keyOf(const Poco::Net::IPAddress& address, const std::string& holder)
{
    std::string key = address.toString();
    key.push_back('\0');
    key += holder;
    return key;
}

// Drops one from a count, and the count once it is none.
void dropOne(std::map<std::string, std::size_t>& counts, const std::string& key)
{
    const auto it = counts.find(key);
    // Erasing at zero keeps the map from growing with every address and holder ever seen.
    if (it != counts.end() && --it->second == 0)
        counts.erase(it);
}

} // namespace

ConnectionShares::Place& ConnectionShares::Place::operator=(Place&& other) noexcept
{
    if (this != &other) {
        // The old place goes back first, while key_, address_ and own_ still describe it.
        release();
        shares_ = std::move(other.shares_);
        key_ = std::move(other.key_);
        address_ = other.address_;
        own_ = other.own_;
        other.shares_.reset();
    }
    return *this;
}

void ConnectionShares::Place::release()
{
    if (!shares_)
        return;
    // Given back before the reset, since this pointer may be the last one keeping the shares
    // alive.
    shares_->giveBack(*this);
    shares_.reset();
}

std::shared_ptr<ConnectionShares> ConnectionShares::create(Limits limits)
{
    // place() calls shared_from_this(), which requires the object to be owned by a shared_ptr.
    return std::shared_ptr<ConnectionShares>(new ConnectionShares(limits));
}

ConnectionShares::Place ConnectionShares::place(const Poco::Net::IPAddress& address, const Holder& holder,
                                                Place current, std::string& refusal)
{
    const std::string ownKey = keyOf(address, holder.key);
    std::lock_guard lock(mutex_);
    const auto ownHeld = [&] {
        const auto it = own_.find(ownKey);
        return it == own_.end() ? std::size_t(0) : it->second;
    };
    const bool ownRoom = holder.login && ownHeld() < limits_.ownPerLogin;
    // A pooled place stays only while the login has no own room; once there is some, it moves over
    // and frees the pool.
    if (current && current.key_ == ownKey && (current.own_ || !ownRoom))
        return current; // where it belongs already
    if (current) {
        // Given back here, under the lock, so that it cannot count against its own move.
        giveBackLocked(current);
        // Emptied so that a later release() cannot lower the count a second time. If the new
        // holder is refused below, the old place is gone as well.
        current.shares_.reset();
    }
    Place placed;
    if (ownRoom) {
        ++own_[ownKey];
        ++ownAt_[address];
        placed.own_ = true;
    } else {
        // With 10 per address and 4 kept, one holder may pool 6; with 4 and 4 it still gets 1. As
        // the result is at least 1, a new entry at 0 is never refused and no zero count stays
        // behind.
        const std::size_t most = limits_.perAddress > limits_.keptForOthers ? limits_.perAddress - limits_.keptForOthers
                                                                             : std::size_t(1);
        std::size_t& held = pooled_[ownKey];
        if (held >= most) {
            refusal = holder.login ? "this login holds its own " + std::to_string(limits_.ownPerLogin) +
                                         " connections and " + std::to_string(held) + " of the " +
                                         std::to_string(limits_.perAddress) + " of " + address.toString() +
                                         " (the rest is kept for the address's other browsers)"
                                   : holder.label + " hold " + std::to_string(held) + " of the " +
                                         std::to_string(limits_.perAddress) + " connections of " + address.toString() +
                                         " (the rest is kept for the address's other browsers)";
            return {};
        }
        ++held;
    }
    placed.shares_ = shared_from_this();
    placed.key_ = ownKey;
    placed.address_ = address;
    return placed;
}

void ConnectionShares::giveBack(const Place& place)
{
    std::lock_guard lock(mutex_);
    giveBackLocked(place);
}

// Expects mutex_ to be held. An own place was counted twice, per login and per address, so both
// counts go down.
void ConnectionShares::giveBackLocked(const Place& place)
{
    if (!place.own_) {
        dropOne(pooled_, place.key_);
        return;
    }
    dropOne(own_, place.key_);
    if (auto at = ownAt_.find(place.address_); at != ownAt_.end() && --at->second == 0)
        ownAt_.erase(at);
}

std::size_t ConnectionShares::ownAt(const Poco::Net::IPAddress& address) const
{
    std::lock_guard lock(mutex_);
    const auto it = ownAt_.find(address);
    return it == ownAt_.end() ? 0 : it->second;
}

std::size_t ConnectionShares::pooledBy(const Poco::Net::IPAddress& address, const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = pooled_.find(keyOf(address, key));
    return it == pooled_.end() ? 0 : it->second;
}

} // namespace tvq
