#include "service/LargeBodyGate.h"

#include <Poco/Net/HTTPMessage.h>

#include <algorithm>
#include <utility>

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
    const std::size_t share = std::max<std::size_t>(1, std::size_t(std::max(workers, 0)) / 4);
    limits.atOnce = std::min(limits.atOnce, share);
    limits.waiting = std::min(limits.waiting, share - limits.atOnce);
    return limits;
}

LargeBodyGate::LargeBodyGate(Limits limits) : limits_(limits) {}

bool LargeBodyGate::isLarge(const Poco::Net::HTTPRequest& request)
{
    if (request.getChunkedTransferEncoding())
        return true;
    // Without a length and without chunks a request has an empty body (HTTP/1.1).
    return request.hasContentLength() && request.getContentLength64() >= kLargeFrom;
}

LargeBodyGate::Pass::Pass(Pass&& other) noexcept : gate_(std::exchange(other.gate_, nullptr)) {}

LargeBodyGate::Pass& LargeBodyGate::Pass::operator=(Pass&& other) noexcept
{
    if (this != &other) {
        release();
        gate_ = std::exchange(other.gate_, nullptr);
    }
    return *this;
}

void LargeBodyGate::Pass::release()
{
    if (gate_)
        std::exchange(gate_, nullptr)->leave();
}

LargeBodyGate::Pass LargeBodyGate::enter(std::string& refusal)
{
    refusal.clear();
    Pass pass;
    std::unique_lock lock(mutex_);
    const auto busyText = [&] {
        return "busy: " + std::to_string(working_) + " large request bodies (" + sizeText() +
               " or more) are being worked on and " + std::to_string(waiting_) + " wait; try again shortly";
    };
    if (stopping_) {
        refusal = "the service is stopping";
        return pass;
    }
    if (working_ >= limits_.atOnce) {
        if (waiting_ >= limits_.waiting) {
            refusal = busyText();
            return pass;
        }
        ++waiting_;
        const bool turn = turn_.wait_for(lock, limits_.maxWait, [&] { return stopping_ || working_ < limits_.atOnce; });
        --waiting_;
        if (stopping_) {
            refusal = "the service is stopping";
            return pass;
        }
        if (!turn) {
            refusal = "busy: no turn for a large request body (" + sizeText() + " or more) within " +
                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limits_.maxWait).count()) +
                      " s; try again shortly";
            return pass;
        }
    }
    ++working_;
    pass.gate_ = this;
    return pass;
}

void LargeBodyGate::leave()
{
    {
        std::lock_guard lock(mutex_);
        if (working_ > 0)
            --working_;
    }
    turn_.notify_one();
}

void LargeBodyGate::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    turn_.notify_all();
}

std::size_t LargeBodyGate::working() const
{
    std::lock_guard lock(mutex_);
    return working_;
}

std::size_t LargeBodyGate::waiting() const
{
    std::lock_guard lock(mutex_);
    return waiting_;
}

} // namespace tvq
