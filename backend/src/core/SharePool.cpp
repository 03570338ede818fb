#include "core/SharePool.h"

#include <utility>

namespace tvq {

SharePool::Claim::Claim(Claim&& other) noexcept
    : pool_(std::move(other.pool_)), holder_(std::move(other.holder_)), held_(std::exchange(other.held_, 0)) {}

SharePool::Claim& SharePool::Claim::operator=(Claim&& other) noexcept {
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
    held_ += more;
    return true;
}

void SharePool::Claim::release() {
    if (!pool_) return;
    pool_->giveBack(holder_.key, held_);
    held_ = 0;
    pool_.reset();
}

std::shared_ptr<SharePool> SharePool::create(Limits limits) {
    return std::shared_ptr<SharePool>(new SharePool(limits));
}

SharePool::Claim SharePool::take(Holder holder, std::uint64_t places, std::string& refusal, Refusal* why) {
    Claim claim;
    if (!admit(holder, places, refusal, why)) return claim;
    claim.pool_ = shared_from_this();
    claim.holder_ = std::move(holder);
    claim.held_ = places;
    return claim;
}

bool SharePool::admit(const Holder& holder, std::uint64_t places, std::string& refusal, Refusal* why) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (why) *why = Refusal::None;
    auto it = byKey_.find(holder.key);
    const std::uint64_t own = it == byKey_.end() ? 0 : it->second;
    if (own + places > limits_.perKey) {
        if (why) *why = Refusal::Share;
        refusal = "one caller may hold " + std::to_string(limits_.perKey) + " and holds " + std::to_string(own);
        return false;
    }
    const std::uint64_t open = limits_.total > limits_.reserve ? limits_.total - limits_.reserve : 0;
    const std::uint64_t bound = holder.privileged ? limits_.total : open;
    if (inUse_ + places > bound) {
        if (why) *why = Refusal::Pool;
        refusal = "all " + std::to_string(bound) + " are taken" +
                  (holder.privileged ? std::string() : " (the rest is kept for the administrator)");
        return false;
    }
    inUse_ += places;
    if (places > 0) byKey_[holder.key] = own + places;
    return true;
}

void SharePool::giveBack(const std::string& key, std::uint64_t places) {
    std::lock_guard<std::mutex> lock(mutex_);
    inUse_ -= places < inUse_ ? places : inUse_;
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return;
    it->second -= places < it->second ? places : it->second;
    if (it->second == 0) byKey_.erase(it);
}

void SharePool::setTotal(std::uint64_t total) {
    std::lock_guard<std::mutex> lock(mutex_);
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
    auto it = byKey_.find(key);
    return it == byKey_.end() ? 0 : it->second;
}

} // namespace tvq
