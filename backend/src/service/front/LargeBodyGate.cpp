/*
 * Charges large request bodies against one shared byte budget and makes a caller wait when its
 * share does not fit. enter reserves through take and returns a Pass; cover goes back to take as a
 * chunked body grows, and the Pass gives everything back when it is destroyed. One mutex guards
 * the counters and the stop flag, and it is let go during waits and calls on a WorkerPlace. A Pass
 * points at its gate without owning it, so the gate must outlive it.
 */
#include "service/front/LargeBodyGate.h"

#include "core/WorkerPlace.h"

#include <Poco/Net/HTTPMessage.h>

#include <algorithm>

namespace tvq {

namespace {

std::string mibText(std::size_t bytes)
{
    const std::size_t mib = 1024 * 1024;
    if (bytes % mib == 0)
        return std::to_string(bytes / mib) + " MiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

LargeBodyGate::LargeBodyGate() : LargeBodyGate(Limits{}) {}

// A smaller budget is raised to kLargestBody: enter asks for up to that much, which otherwise
// could never fit, even with nothing held.
LargeBodyGate::LargeBodyGate(Limits limits) : limits_{std::max(limits.bytes, kLargestBody), limits.maxWait} {}

bool LargeBodyGate::isLarge(const Poco::Net::HTTPRequest& request)
{
    if (request.getChunkedTransferEncoding())
        return true;
    // Without a length and without chunks a request has an empty body (HTTP/1.1).
    return request.hasContentLength() && request.getContentLength64() >= kLargeFrom;
}

std::size_t LargeBodyGate::handlingBytes(std::uint64_t bodyBytes)
{
    // Compared before multiplying, so a huge length cannot overflow: 7 MiB costs 28 MiB, and from
    // 16 MiB on the cost stays at 64 MiB.
    if (bodyBytes >= kLargestBody / kHandlingCost)
        return kLargestBody;
    return std::size_t(bodyBytes) * kHandlingCost;
}

std::size_t LargeBodyGate::entryBytes(const Poco::Net::HTTPRequest& request)
{
    if (request.getChunkedTransferEncoding() || !request.hasContentLength())
        return handlingBytes(kChunkedStep);
    // A negative length counts as 0; converted to unsigned as it is, it would be charged as the
    // largest body.
    return handlingBytes(std::uint64_t(std::max<std::int64_t>(request.getContentLength64(), 0)));
}

LargeBodyGate::Pass LargeBodyGate::enter(std::size_t bytes, std::string& refusal)
{
    refusal.clear();
    Pass pass;
    bytes = std::min(bytes, kLargestBody);
    if (!take(bytes, refusal))
        return pass;
    pass.gate_ = this;
    pass.bytes_ = bytes;
    return pass;
}

bool LargeBodyGate::take(std::size_t more, std::string& refusal)
{
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + limits_.maxWait;
    const auto fits = [&] { return stopping_ || held_ + more <= limits_.bytes; };
    WorkerPlace* place = nullptr;
    if (!fits()) {
        ++waiting_;
        place = givePlace(lock);
        // The condition is tested before sleeping, so room freed while givePlace had the lock off
        // is not missed. The time that took counts against the deadline.
        room_.wait_until(lock, deadline, fits);
        --waiting_;
    }
    // Decided before the place is taken again: the lock is let go for that, and the room found
    // must not go to another meanwhile.
    const bool taken = !stopping_ && held_ + more <= limits_.bytes;
    if (taken)
        held_ += more;
    else if (stopping_)
        refusal = "the service is stopping";
    else
        refusal = "busy: no room within " +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limits_.maxWait).count()) +
                  " s for a large request body (" + mibText(more) + " more): large bodies in flight hold " +
                  std::to_string(held_) + " of " + std::to_string(limits_.bytes) + " bytes; try again shortly";
    if (place)
        retakePlace(lock, *place);
    return taken;
}

WorkerPlace* LargeBodyGate::givePlace(std::unique_lock<std::mutex>& lock)
{
    if (placesGiven_ >= kPlacesGiven)
        return nullptr;
    WorkerPlace* place = WorkerPlace::current();
    if (!place)
        return nullptr;
    // Counted before the lock goes, so that waiters arriving meanwhile cannot exceed kPlacesGiven;
    // taken back below if the place was not given.
    ++placesGiven_;
    lock.unlock(); // the server's own lock is taken to give the place: never under this one
    const bool given = place->release();
    lock.lock();
    if (given)
        return place;
    --placesGiven_;
    return nullptr;
}

void LargeBodyGate::retakePlace(std::unique_lock<std::mutex>& lock, WorkerPlace& place)
{
    --placesGiven_;
    lock.unlock();
    place.retake();
    lock.lock();
}

void LargeBodyGate::give(std::size_t bytes)
{
    {
        std::lock_guard lock(mutex_);
        held_ -= std::min(bytes, held_);
    }
    // Waiters want different amounts, so all are woken: the one a single wake-up picked might not
    // fit where another would.
    room_.notify_all();
}

void LargeBodyGate::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    room_.notify_all();
}

std::size_t LargeBodyGate::bytesHeld() const
{
    std::lock_guard lock(mutex_);
    return held_;
}

std::size_t LargeBodyGate::waiting() const
{
    std::lock_guard lock(mutex_);
    return waiting_;
}

LargeBodyGate::Pass::Pass(Pass&& other) noexcept : gate_(other.gate_), bytes_(other.bytes_)
{
    // The source is emptied so that the bytes are given back once only.
    other.gate_ = nullptr;
    other.bytes_ = 0;
}

LargeBodyGate::Pass& LargeBodyGate::Pass::operator=(Pass&& other) noexcept
{
    if (this != &other) {
        release();
        gate_ = other.gate_;
        bytes_ = other.bytes_;
        other.gate_ = nullptr;
        other.bytes_ = 0;
    }
    return *this;
}

void LargeBodyGate::Pass::release()
{
    if (gate_)
        gate_->give(bytes_);
    gate_ = nullptr;
    bytes_ = 0;
}

bool LargeBodyGate::Pass::cover(std::uint64_t bodyBytes, std::string& refusal)
{
    if (!gate_ || bytes_ >= kLargestBody)
        return true; // past the largest body its handler refuses it: nothing more to hold
    // Rounds up to whole steps: at 1 MiB plus one byte, two steps cost 8 MiB, so a pass holding 4
    // MiB from entry takes 4 more.
    const std::uint64_t steps = (bodyBytes + kChunkedStep - 1) / kChunkedStep;
    const std::size_t wanted = handlingBytes(std::min<std::uint64_t>(steps, kLargestBody / kChunkedStep) * kChunkedStep);
    if (wanted <= bytes_)
        return true;
    // On refusal the pass keeps what it already held until it is released.
    if (!gate_->take(wanted - bytes_, refusal))
        return false;
    bytes_ = wanted;
    return true;
}

} // namespace tvq
