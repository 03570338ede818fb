/*
 * Decides whether one more browser connection may open, and words the reason when it may not. A
 * claim first takes a place in a shared pool, which applies the caller's share, its client's share
 * and the total. Only with that place in hand is the process asked whether its descriptors and
 * then its threads leave room, and a no there gives the place back. The whole decision runs under
 * one mutex, which also guards the flag that marks a run of refusals.
 */
#include "service/live/BrowserBound.h"

#include "core/ProcessBudget.h"

#include <atomic>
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

// Multiplies before dividing, so the share is rounded down only once: 3000 places at 25 percent
// make 75000 / 100 = 750. The percentage is of all places, not of those left after the reserve.
std::uint64_t forFew(std::size_t maxBrowsers, const BrowserBound::Shares& shares)
{
    return std::uint64_t(maxBrowsers) * shares.forFewPercent / 100;
}

} // namespace

std::shared_ptr<BrowserBound> BrowserBound::create(std::size_t maxBrowsers, UsageReader usage)
{
    return create(maxBrowsers, std::move(usage), Shares{});
}

std::shared_ptr<BrowserBound> BrowserBound::create(std::size_t maxBrowsers, UsageReader usage, Shares shares)
{
    return std::shared_ptr<BrowserBound>(new BrowserBound(maxBrowsers, std::move(usage), shares));
}

// An empty reader is replaced here by the process's real usage, so claim() can call usage_ without
// a check. The pool's limits are given by position, so their order matters.
BrowserBound::BrowserBound(std::size_t maxBrowsers, UsageReader usage, Shares shares)
    : max_(maxBrowsers), shares_(shares), usage_(usage ? std::move(usage) : UsageReader(NodeLimits::Usage::current)),
      places_(SharePool::create(
          {maxBrowsers, shares.perUser, shares.reserve, shares.perClient, shares.fewPerCaller, forFew(maxBrowsers, shares),
           shares.ownPerLogin}))
{
}

BrowserBound::Claim BrowserBound::claim(std::string& refusal, bool* firstRefused)
{
    // Its own key: a caller that is no user of a share (the bound's own tests, a tool).
    static std::atomic<std::uint64_t> next{0};
    // Each call gets a fresh key ("own 1", "own 2"), so these claims never add up to one user's
    // share. The counter is atomic because it is raised before the mutex is taken.
    return claim(Caller{"own " + std::to_string(++next), "this caller", true}, refusal, firstRefused);
}

BrowserBound::Claim BrowserBound::claim(const Caller& caller, std::string& refusal, bool* firstRefused, Refusal* why)
{
    // Must start empty: further down, an empty text is what means admitted, so words left from an
    // earlier call would refuse a caller that fits.
    refusal.clear();
    if (firstRefused)
        *firstRefused = false;
    if (why)
        *why = Refusal::None;
    Claim claim;
    // One claim at a time: the usage read below must not be shared by two newcomers.
    std::lock_guard lock(mutex_);
    // Read before the take, so the refusal texts count the connections already there and not this
    // attempt.
    const std::size_t open = places_->inUse();
    std::string poolWhy;
    Refusal bound = Refusal::None;
    claim.place_ = places_->take({caller.key, caller.privileged, caller.client}, 1, poolWhy, &bound);
    if (bound == Refusal::Client) {
        // Its client's share: beyond each login's own, its many logins hold no more than one client's.
        refusal = "too many WebSocket connections from this address (at most " + std::to_string(shares_.perClient) +
                  " per client beyond the first " + std::to_string(shares_.ownPerLogin) +
                  " of each login, setting ws.max_per_client): " + caller.clientLabel + " holds " +
                  std::to_string(places_->heldByClient(caller.client)) + ", " +
                  std::to_string(places_->chargedToClient(caller.client)) + " of them beyond its logins' first";
        // Callers see one kind of refusal for both shares. Returning here leaves refusing_ alone:
        // one client at its limit neither starts nor ends a run of refusals.
        if (why)
            *why = Refusal::Share;
        return claim;
    }
    if (bound == Refusal::Share) {
        // The caller's own share: its further tabs wait, nobody else is refused; not the whole
        // service's news, so never logged as such.
        refusal = "too many live connections of " + caller.label + ": " + std::to_string(places_->heldBy(caller.key)) +
                  " open, at most " + std::to_string(shares_.perUser) + " per user (setting ws.max_per_user)";
        if (why)
            *why = bound;
        return claim;
    }
    if (bound == Refusal::Pool) {
        refusal = "too many browser connections: " + std::to_string(open) + " open, at most " + std::to_string(max_);
        if (!caller.privileged)
            refusal += ", of which the last " + std::to_string(shares_.reserve) + " are kept for loopback and admins";
        if (!caller.privileged && places_->limits().forFew > 0)
            refusal += " and " + std::to_string(places_->limits().forFew) + " before them for callers holding at most " +
                       std::to_string(shares_.fewPerCaller);
    } else {
        const NodeLimits::Usage usage = usage_();
        refusal = budgetRefusal("descriptor", "the HTTP front, the database, the log and the nodes' reconnects",
                                "open", {usage.openDescriptors, usage.descriptorLimit, kDescriptorReserve},
                                kDescriptorsPerBrowser, open);
        if (refusal.empty())
            refusal = budgetRefusal("thread", "the service's own threads", "running",
                                    {usage.threads, usage.threadLimit, kThreadReserve}, kThreadsPerBrowser, open);
        // The place goes back at once, so the returned claim is empty and the refused browser does
        // not count against its user or client.
        if (!refusal.empty())
            claim.place_.release();
    }
    if (!refusal.empty()) {
        if (why)
            *why = Refusal::Pool;
        // True only for the first of a run: admitted, refused, refused, admitted, refused reports
        // it for the second and the fifth.
        if (firstRefused)
            *firstRefused = !refusing_;
        refusing_ = true;
        return claim;
    }
    refusing_ = false;
    return claim;
}

std::size_t BrowserBound::open() const
{
    // Read without mutex_, so it may briefly include a place that a claim under way is about to
    // give back.
    return places_->inUse();
}

} // namespace tvq
