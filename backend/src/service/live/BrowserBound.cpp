#include "service/live/BrowserBound.h"

#include "core/ProcessBudget.h"

#include <cstdint>
#include <utility>

namespace tvq {

namespace {

std::string limitText(std::size_t value)
{
    return value == SIZE_MAX ? std::string("none") : std::to_string(value);
}

// Why one more browser does not fit under one resource; empty when it does.
std::string budgetRefusal(const char* name, const char* reserveFor, const char* inUseText, const ProcessBudget& now,
                          std::size_t perBrowser, std::size_t open)
{
    if (now.roomFor(perBrowser) >= 1)
        return {};
    return "too many browser connections: " + std::to_string(open) + " open pass the " + name + " bound (limit " +
           limitText(now.limit) + " less " + std::to_string(now.reserve) + " kept for " + reserveFor + "; " +
           std::to_string(now.inUse) + " " + inUseText + " now, " + std::to_string(perBrowser) + " per browser)";
}

} // namespace

BrowserBound::Claim::Claim(Claim&& other) noexcept : owner_(std::move(other.owner_)) {}

BrowserBound::Claim& BrowserBound::Claim::operator=(Claim&& other) noexcept
{
    if (this != &other) {
        release();
        owner_ = std::move(other.owner_);
    }
    return *this;
}

void BrowserBound::Claim::release()
{
    if (owner_)
        owner_->release();
    owner_.reset();
}

std::shared_ptr<BrowserBound> BrowserBound::create(std::size_t maxBrowsers, UsageReader usage)
{
    std::shared_ptr<BrowserBound> bound(new BrowserBound(maxBrowsers, std::move(usage)));
    bound->self_ = bound;
    return bound;
}

BrowserBound::BrowserBound(std::size_t maxBrowsers, UsageReader usage)
    : max_(maxBrowsers), usage_(usage ? std::move(usage) : UsageReader(NodeLimits::Usage::current))
{
}

BrowserBound::Claim BrowserBound::claim(std::string& refusal, bool* firstRefused)
{
    refusal.clear();
    if (firstRefused)
        *firstRefused = false;
    Claim claim;
    // One claim at a time: the usage read below must not be shared by two newcomers.
    std::lock_guard lock(mutex_);
    if (open_ >= max_) {
        refusal = "too many browser connections: " + std::to_string(open_) + " open, at most " + std::to_string(max_);
    } else {
        const NodeLimits::Usage usage = usage_();
        refusal = budgetRefusal("descriptor", "the HTTP front, the database, the log and the nodes' reconnects",
                                "open", {usage.openDescriptors, usage.descriptorLimit, kDescriptorReserve},
                                kDescriptorsPerBrowser, open_);
        if (refusal.empty())
            refusal = budgetRefusal("thread", "the service's own threads", "running",
                                    {usage.threads, usage.threadLimit, kThreadReserve}, kThreadsPerBrowser, open_);
    }
    if (!refusal.empty()) {
        if (firstRefused)
            *firstRefused = !refusing_;
        refusing_ = true;
        return claim;
    }
    refusing_ = false;
    ++open_;
    claim.owner_ = self_.lock();
    return claim;
}

std::size_t BrowserBound::open() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

void BrowserBound::release()
{
    std::lock_guard lock(mutex_);
    if (open_ > 0)
        --open_;
}

} // namespace tvq
