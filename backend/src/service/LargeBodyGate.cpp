/*
 * Limits how many requests with large bodies are worked on or wait at once, so that they take only
 * a share of the workers. limitsFor sizes the gate, isLarge picks the requests it is for, and
 * enter takes a turn from the TurnGate or words the refusal.
 */
#include "service/LargeBodyGate.h"

#include <Poco/Net/HTTPMessage.h>

#include <algorithm>

namespace tvq {

namespace {

std::string sizeText()
{
    return std::to_string(LargeBodyGate::kLargeFrom / (1024 * 1024)) + " MiB";
}

} // namespace

LargeBodyGate::Limits LargeBodyGate::limitsFor(int workers)
{
    Limits limits;
    // A quarter of the workers, at least one: 16 give 4, 3 give 1. A negative count is raised to 0
    // before the unsigned cast.
    const std::size_t share = std::max<std::size_t>(1, std::size_t(std::max(workers, 0)) / 4);
    limits.atOnce = std::min(limits.atOnce, share);
    // Waiting requests get only what atOnce leaves, so both together stay within the share.
    limits.waiting = std::min(limits.waiting, share - limits.atOnce);
    return limits;
}

LargeBodyGate::LargeBodyGate(Limits limits) : gate_({limits.atOnce, limits.waiting, limits.maxWait}) {}

bool LargeBodyGate::isLarge(const Poco::Net::HTTPRequest& request)
{
    // Chunks declare no total beforehand, so such a body counts as large whatever its size.
    if (request.getChunkedTransferEncoding())
        return true;
    // Without a length and without chunks a request has an empty body (HTTP/1.1).
    return request.hasContentLength() && request.getContentLength64() >= kLargeFrom;
}

// An empty refusal means the turn was granted; the returned pass holds it.
LargeBodyGate::Pass LargeBodyGate::enter(std::string& refusal)
{
    refusal.clear();
    TurnGate::Entry entry;
    Pass pass = gate_.enter(entry);
    switch (entry.outcome) {
    case TurnGate::Outcome::Entered:
        break;
    case TurnGate::Outcome::Stopping:
        refusal = "the service is stopping";
        break;
    case TurnGate::Outcome::TooManyWaiting:
        refusal = "busy: " + std::to_string(entry.working) + " large request bodies (" + sizeText() +
                  " or more) are being worked on and " + std::to_string(entry.waiting) + " wait; try again shortly";
        break;
    case TurnGate::Outcome::WaitRanOut:
        refusal = "busy: no turn for a large request body (" + sizeText() + " or more) within " +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(entry.limits.maxWait).count()) +
                  " s; try again shortly";
        break;
    }
    return pass;
}

void LargeBodyGate::stop()
{
    gate_.stop();
}

std::size_t LargeBodyGate::working() const
{
    return gate_.working();
}

std::size_t LargeBodyGate::waiting() const
{
    return gate_.waiting();
}

} // namespace tvq
