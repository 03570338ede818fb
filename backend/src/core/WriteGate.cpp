#include "core/WriteGate.h"

#include "core/ClientDeviceWait.h"

#include <utility>
#include <vector>

namespace tvq {

namespace {

// The shares this thread holds, per gate (a thread rarely holds shares of more than one).
thread_local std::vector<std::pair<const WriteGate*, std::size_t>> sharesHere;

} // namespace

std::size_t& WriteGate::mySharesLocked()
{
    for (auto& [gate, count] : sharesHere)
        if (gate == this)
            return count;
    sharesHere.emplace_back(this, 0);
    return sharesHere.back().second;
}

void WriteGate::setWait(std::chrono::milliseconds wait)
{
    std::lock_guard<std::mutex> lock(mutex_);
    wait_ = wait;
}

void WriteGate::stopWaits()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

bool WriteGate::heldAloneHere() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return soleDepth_ > 0 && soleOwner_ == std::this_thread::get_id();
}

bool WriteGate::heldHere() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (soleDepth_ > 0 && soleOwner_ == std::this_thread::get_id())
        return true;
    for (const auto& [gate, count] : sharesHere)
        if (gate == this)
            return count > 0;
    return false;
}

std::size_t WriteGate::waitingCallers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

bool WriteGate::enterShare(bool waits)
{
    DeviceWaitBound::Parking parked; // let go after the lock below
    std::unique_lock<std::mutex> lock(mutex_);
    std::size_t& mine = mySharesLocked();
    const bool passes = mine > 0 || (soleDepth_ > 0 && soleOwner_ == std::this_thread::get_id());
    if (!passes) {
        const auto free = [&] { return soleDepth_ == 0 && soleWanted_ == 0; };
        if ((!waits || stopped_) && !free())
            return false;
        if (!free()) {
            // The wait may last as long as an import stores: an HTTP worker gives its place back
            // meanwhile, as for a wait on a device, and one refused that (a flood of such waits,
            // the stop) is refused at once rather than keep a worker others need.
            lock.unlock();
            std::string refusal;
            parked = parkForCaller(this, refusal);
            lock.lock();
            if (!refusal.empty())
                return false;
        }
        ++waiting_;
        const bool granted = changed_.wait_for(lock, wait_, [&] { return free() || stopped_; }) && free();
        --waiting_;
        if (!granted)
            return false;
    }
    ++mine;
    ++shares_;
    return true;
}

void WriteGate::leaveShare()
{
    std::lock_guard<std::mutex> lock(mutex_);
    --mySharesLocked();
    --shares_;
    // Only a transaction waiting for the shares to end can go on now (callers waiting for a share
    // wait for a transaction, which leaving a share does not end). Woken at every share left, they
    // would contend for this lock with the transaction's own writes, a few per stored row.
    if (soleWanted_ > 0 && soleDepth_ == 0)
        changed_.notify_all();
}

WriteGate::Share::Share(WriteGate* gate) : gate_(gate)
{
    granted_ = !gate_ || gate_->enterShare();
}

WriteGate::Share::Share(WriteGate* gate, AtOnce) : gate_(gate)
{
    granted_ = !gate_ || gate_->enterShare(false);
}

WriteGate::Share::~Share()
{
    release();
}

void WriteGate::Share::release()
{
    if (gate_ && granted_)
        gate_->leaveShare();
    granted_ = false;
    gate_ = nullptr;
}

WriteGate::Sole::Sole(WriteGate& gate) : gate_(gate)
{
    std::unique_lock<std::mutex> lock(gate_.mutex_);
    const std::thread::id me = std::this_thread::get_id();
    if (gate_.soleDepth_ > 0 && gate_.soleOwner_ == me) {
        ++gate_.soleDepth_;
        return;
    }
    const std::size_t mine = gate_.mySharesLocked();
    ++gate_.soleWanted_;
    gate_.changed_.wait(lock, [&] { return gate_.soleDepth_ == 0 && gate_.shares_ == mine; });
    --gate_.soleWanted_;
    gate_.soleOwner_ = me;
    gate_.soleDepth_ = 1;
}

WriteGate::Sole::~Sole()
{
    std::lock_guard<std::mutex> lock(gate_.mutex_);
    if (--gate_.soleDepth_ == 0)
        gate_.soleOwner_ = std::thread::id();
    gate_.changed_.notify_all();
}

} // namespace tvq
