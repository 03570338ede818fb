#include "service/front/SpoolBudget.h"

#include "service/front/SpoolFolder.h"

#include <algorithm>
#include <utility>

namespace tvq {

namespace {

std::string mib(std::uint64_t bytes)
{
    const std::uint64_t unit = 1024 * 1024;
    const std::uint64_t tenths = (bytes * 10 + unit / 2) / unit;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}

} // namespace

std::shared_ptr<SpoolBudget> SpoolBudget::forFolder(Limits limits, std::string folder, Poco::Logger& logger)
{
    return withFreeSpace(limits, [folder = std::move(folder)] { return spoolFolderFreeBytes(folder); }, logger);
}

std::shared_ptr<SpoolBudget> SpoolBudget::withFreeSpace(Limits limits, FreeSpace freeSpace, Poco::Logger& logger)
{
    return std::shared_ptr<SpoolBudget>(new SpoolBudget(limits, std::move(freeSpace), logger));
}

SpoolBudget::SpoolBudget(Limits limits, FreeSpace freeSpace, Poco::Logger& logger)
    : limits_(limits), freeSpace_(std::move(freeSpace)), logger_(logger)
{
}

SpoolBudget::Charge SpoolBudget::charge(Caller caller)
{
    Charge c;
    c.budget_ = shared_from_this();
    c.caller_ = std::move(caller.key);
    c.label_ = std::move(caller.label);
    return c;
}

bool SpoolBudget::take(const std::string& caller, const std::string& label, std::uint64_t more,
                       std::string& refusal)
{
    // Read before the lock: a file system may be slow to answer, and the reading only grows
    // stale by what others write meanwhile, which their own charges already hold.
    const std::optional<std::uint64_t> free = freeSpace_ ? freeSpace_() : std::nullopt;
    {
        std::lock_guard lock(mutex_);
        const std::uint64_t mine = callers_.count(caller) ? callers_[caller] : 0;
        if (mine + more > limits_.perCaller) {
            refusal = "the spool budget of " + label + " is full: its request bodies on disk hold " + mib(mine) +
                      " of " + mib(limits_.perCaller) + ", this one needs " + mib(more) + " more";
        } else if (!free) {
            refusal = "the free space of the spool folder could not be read";
        } else {
            // The spool's own bytes on disk are no longer in the free space read: counted back.
            const std::uint64_t usable = *free + written_;
            const std::uint64_t allowed =
                usable > limits_.keepFree ? (usable - limits_.keepFree) / 100 * limits_.sharePercent : 0;
            if (held_ + more > allowed) {
                refusal = "the disk is too full for request bodies: " + mib(*free) + " free, spooled bodies hold " +
                          mib(held_) + " of the " + mib(allowed) + " they may use, this one needs " + mib(more) +
                          " more";
            } else {
                callers_[caller] = mine + more;
                held_ += more;
                return true;
            }
        }
    }
    logRefusal(refusal);
    return false;
}

void SpoolBudget::logRefusal(const std::string& refusal)
{
    std::size_t before = 0;
    {
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        if (loggedAt_ != std::chrono::steady_clock::time_point{} && now - loggedAt_ < kLogEvery) {
            ++unlogged_;
            return;
        }
        loggedAt_ = now;
        before = std::exchange(unlogged_, 0);
    }
    logger_.warning("HTTP front: a request body refused: " + refusal +
                    (before ? " (and " + std::to_string(before) + " more refused since the last such line)" : ""));
}

void SpoolBudget::give(const std::string& caller, std::uint64_t held, std::uint64_t written)
{
    std::lock_guard lock(mutex_);
    held_ -= std::min(held_, held);
    written_ -= std::min(written_, written);
    auto it = callers_.find(caller);
    if (it == callers_.end())
        return;
    it->second -= std::min(it->second, held);
    if (it->second == 0)
        callers_.erase(it);
}

void SpoolBudget::noteWritten(std::uint64_t bytes)
{
    std::lock_guard lock(mutex_);
    written_ += bytes;
}

std::uint64_t SpoolBudget::bytesHeld() const
{
    std::lock_guard lock(mutex_);
    return held_;
}

std::uint64_t SpoolBudget::heldBy(const std::string& caller) const
{
    std::lock_guard lock(mutex_);
    auto it = callers_.find(caller);
    return it == callers_.end() ? 0 : it->second;
}

SpoolBudget::Charge::Charge(Charge&& other) noexcept
    : budget_(std::move(other.budget_)), caller_(std::move(other.caller_)), label_(std::move(other.label_)),
      held_(std::exchange(other.held_, 0)), written_(std::exchange(other.written_, 0))
{
}

SpoolBudget::Charge& SpoolBudget::Charge::operator=(Charge&& other) noexcept
{
    if (this != &other) {
        release();
        budget_ = std::move(other.budget_);
        caller_ = std::move(other.caller_);
        label_ = std::move(other.label_);
        held_ = std::exchange(other.held_, 0);
        written_ = std::exchange(other.written_, 0);
    }
    return *this;
}

bool SpoolBudget::Charge::holdUpTo(std::uint64_t bytes, std::string& refusal)
{
    if (bytes <= held_)
        return true;
    if (!budget_) {
        refusal = "no spool budget";
        return false;
    }
    if (!budget_->take(caller_, label_, bytes - held_, refusal))
        return false;
    held_ = bytes;
    return true;
}

void SpoolBudget::Charge::written(std::uint64_t bytes)
{
    // Only what is held counts: a writer never passes its charge.
    bytes = std::min(bytes, held_ - std::min(held_, written_));
    if (!budget_ || bytes == 0)
        return;
    written_ += bytes;
    budget_->noteWritten(bytes);
}

void SpoolBudget::Charge::release()
{
    if (budget_ && held_ > 0)
        budget_->give(caller_, held_, written_);
    held_ = written_ = 0;
    budget_.reset();
}

} // namespace tvq
