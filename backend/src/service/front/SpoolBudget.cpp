/*
 * Keeps count of the disk space that request bodies may take and refuses what would pass a bound.
 * A Charge from charge() asks for room through holdUpTo, which leads to take: it reads the free
 * space, works out fresh bounds and claims bytes from the shared pool. The writer then reports
 * bytes on disk through written, and release gives both counts back. Room must be held before it
 * is written, since written ignores bytes beyond what is held. The mutex guards the count of
 * written bytes and the state of the refusal log.
 */
#include "service/front/SpoolBudget.h"

#include "service/front/SpoolFolder.h"

#include <algorithm>
#include <utility>

namespace tvq {

namespace {

// Rounds to the nearest tenth in whole numbers: 100000 bytes become (1000000 + 524288) / 1048576 =
// 1 tenth, "0.1 MiB".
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
    // The constructor is private, so make_shared cannot reach it. The object must be owned by a
    // shared_ptr for shared_from_this in charge() to work.
    return std::shared_ptr<SpoolBudget>(new SpoolBudget(limits, std::move(freeSpace), logger));
}

SpoolBudget::SpoolBudget(Limits limits, FreeSpace freeSpace, Poco::Logger& logger)
    : limits_(limits), freeSpace_(std::move(freeSpace)), logger_(logger), places_(SharePool::create({}))
{
}

SpoolBudget::Charge SpoolBudget::charge(Caller caller)
{
    Charge c;
    // The charge shares ownership, so the budget outlives every charge that still has bytes to
    // give back.
    c.budget_ = shared_from_this();
    c.caller_ = std::move(caller);
    return c;
}

bool SpoolBudget::take(Charge& charge, std::uint64_t more, std::string& refusal)
{
    // Read before the lock: a file system may be slow to answer, and the reading only grows
    // stale by what others write meanwhile, which their own charges already hold.
    const std::optional<std::uint64_t> free = freeSpace_ ? freeSpace_() : std::nullopt;
    // Unknown free space refuses the body rather than guessing that there is room.
    if (!free) {
        refusal = "the free space of the spool folder could not be read";
        logRefusal(refusal);
        return false;
    }
    SharePool::Limits bounds;
    {
        std::lock_guard lock(mutex_);
        // The spool's own bytes on disk are no longer in the free space read: counted back.
        const std::uint64_t usable = *free + written_;
        // With the default limits, 1000 MiB free and 64 MiB written give 1064 usable, less 64 kept
        // free, and half of that: 500 MiB. The comparison keeps the unsigned subtraction from
        // wrapping when less than keepFree is left.
        bounds.total = usable > limits_.keepFree ? (usable - limits_.keepFree) * limits_.sharePercent / 100 : 0;
        const std::uint64_t share = bounds.total * limits_.callerPercent / 100;
        // Of a total of 500 MiB a caller gets 25 percent, 125 MiB, just under the cap of 128. Of a
        // total of 40 MiB the share would be 10, but the floor lifts it to all 40.
        bounds.perKey =
            std::min(limits_.perCaller, std::max(share, std::min(limits_.callerAtLeast, bounds.total)));
        bounds.perClient = bounds.perKey; // one client holds no more than one caller, however many its logins
        bounds.reserve = bounds.total * limits_.reservePercent / 100;
        bounds.fewPlaces = limits_.fewBytes;
        bounds.forFew = bounds.total * limits_.forFewPercent / 100;
        places_->setLimits(bounds);
    }
    SharePool::Refusal why = SharePool::Refusal::None;
    std::string poolWhy;
    const SharePool::Holder holder{charge.caller_.key, charge.caller_.privileged, charge.caller_.client};
    // A charge that already has a place grows it; otherwise this is its first claim, or a new try
    // after a refused one.
    if (charge.place_) {
        if (charge.place_.grow(more, poolWhy, &why))
            return true;
    } else {
        charge.place_ = places_->take(holder, more, poolWhy, &why);
        if (charge.place_)
            return true;
    }
    // The figures for the message are read after the refusal and other threads may claim or
    // release meanwhile, so they can differ a little from those that decided.
    const std::uint64_t open = places_->boundFor(holder, more);
    // On a small disk the share may be all there is: a body that fits in no share is the disk's
    // fault. One that would fit beside nothing else of its caller is the caller's own.
    const bool roomBeside = places_->inUse() + more <= open;
    // Example: with 40 MiB per caller, 30 open and nothing in use, a body of 50 fits neither test,
    // so the disk is named and not the caller.
    if (why == SharePool::Refusal::Share && (roomBeside || more <= bounds.perKey)) {
        refusal = "the spool budget of " + charge.caller_.label + " is full: its request bodies on disk hold " +
                  mib(places_->heldBy(charge.caller_.key)) + " of " + mib(bounds.perKey) + ", this one needs " +
                  mib(more) + " more";
    } else if (why == SharePool::Refusal::Client && (roomBeside || more <= bounds.perClient)) {
        refusal = "the spool budget of the client of " + charge.caller_.label +
                  " is full: the request bodies of all its logins hold " +
                  mib(places_->heldByClient(charge.caller_.client)) + " of " + mib(bounds.perClient) +
                  ", this one needs " + mib(more) + " more";
    } else {
        refusal = "the disk is too full for request bodies: " + mib(*free) + " free, spooled bodies hold " +
                  mib(places_->inUse()) + " of the " + mib(open) + " they may use, this one needs " + mib(more) +
                  " more";
        // Tells an ordinary caller what is withheld from it. With a total of 500, a reserve of 125
        // and 325 open, 325 + 125 is below 500, so part is also kept for callers holding few.
        if (!charge.caller_.privileged)
            refusal += " (" + mib(bounds.total - open) + " more are kept for loopback and admins" +
                       (open + bounds.reserve < bounds.total ? " and for callers holding at most " + mib(bounds.fewPlaces)
                                                             : std::string()) +
                       ")";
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
        // A zero time means nothing was logged yet. Unlogged refusals do not move loggedAt_, so a
        // steady stream still gives a line about every kLogEvery.
        if (loggedAt_ != std::chrono::steady_clock::time_point{} && now - loggedAt_ < kLogEvery) {
            ++unlogged_;
            return;
        }
        loggedAt_ = now;
        before = std::exchange(unlogged_, 0);
    }
    // Written after the lock is released, so a slow log does not hold up other charges.
    logger_.warning("HTTP front: a request body refused: " + refusal +
                    (before ? " (and " + std::to_string(before) + " more refused since the last such line)" : ""));
}

void SpoolBudget::unwritten(std::uint64_t written)
{
    std::lock_guard lock(mutex_);
    // Clamped, so the unsigned count cannot wrap below zero.
    written_ -= std::min(written_, written);
}

void SpoolBudget::noteWritten(std::uint64_t bytes)
{
    std::lock_guard lock(mutex_);
    written_ += bytes;
}

std::uint64_t SpoolBudget::bytesHeld() const
{
    return places_->inUse();
}

std::uint64_t SpoolBudget::heldBy(const std::string& caller) const
{
    return places_->heldBy(caller);
}

// The source's written_ becomes 0 and its budget_ null, so its destructor does not give the same
// bytes back again.
SpoolBudget::Charge::Charge(Charge&& other) noexcept
    : budget_(std::move(other.budget_)), caller_(std::move(other.caller_)), place_(std::move(other.place_)),
      written_(std::exchange(other.written_, 0))
{
}

SpoolBudget::Charge& SpoolBudget::Charge::operator=(Charge&& other) noexcept
{
    if (this != &other) {
        // What this charge held goes back first; overwritten, its written bytes would stay counted
        // in the budget.
        release();
        budget_ = std::move(other.budget_);
        caller_ = std::move(other.caller_);
        place_ = std::move(other.place_);
        written_ = std::exchange(other.written_, 0);
    }
    return *this;
}

bool SpoolBudget::Charge::holdUpTo(std::uint64_t bytes, std::string& refusal)
{
    if (bytes <= held())
        return true;
    if (!budget_) {
        refusal = "no spool budget";
        return false;
    }
    // `bytes` is a total, so only the difference is claimed: holding 10 and asked for 30, it takes
    // 20. A smaller total gives nothing back.
    return budget_->take(*this, bytes - held(), refusal);
}

// With 10 held and 7 written, a report of 5 counts as 3.
void SpoolBudget::Charge::written(std::uint64_t bytes)
{
    // Only what is held counts: a writer never passes its charge.
    bytes = std::min(bytes, held() - std::min(held(), written_));
    if (!budget_ || bytes == 0)
        return;
    written_ += bytes;
    budget_->noteWritten(bytes);
}

void SpoolBudget::Charge::release()
{
    // Uses budget_ before it is reset below. A second call finds nothing left to give back, so the
    // destructor may follow an explicit release; afterwards holdUpTo refuses any further room.
    if (budget_ && written_ > 0)
        budget_->unwritten(written_);
    place_.release();
    written_ = 0;
    budget_.reset();
}

} // namespace tvq
