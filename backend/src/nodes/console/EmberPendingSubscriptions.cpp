/*
 * Holds subscriptions whose path could not be looked up yet and retries them on a thread that
 * exists only while some are waiting. add and lookupEnded raise generation_, which wakes the
 * thread for one pass over everything waiting. The resolver runs without the mutex, so entries may
 * be taken, removed or replaced during a pass; the ticket given to each add tells them apart. stop
 * empties the list and waits for the thread.
 */
#include "nodes/console/EmberPendingSubscriptions.h"

#include "nodes/common/NodeThread.h"

#include <chrono>
#include <exception>
#include <utility>
#include <vector>

namespace tvq::nodes {

namespace {
// How often a stop ends the exchanges again while the thread is still resolving.
constexpr auto kStopRepeat = std::chrono::milliseconds(100);
} // namespace

EmberPendingSubscriptions::EmberPendingSubscriptions(std::string nodeId, Poco::Logger* logger, Resolver resolve,
                                                     CapLimits limits)
    : nodeId_(std::move(nodeId)), resolve_(std::move(resolve)),
      waiting_("Ember+ subscriptions waiting for a lookup", limits, logger) {}

// A thread still joinable at destruction would end the process; the empty function means that a
// running resolve is waited for, not cut short.
EmberPendingSubscriptions::~EmberPendingSubscriptions() { stop({}); }

bool EmberPendingSubscriptions::add(const std::string& path, INode::ValueCallback callback, std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
        why = "the node is stopping";
        return false;
    }
    // A new number for each add, so that work begun for an earlier subscription to the same path
    // cannot touch this one.
    const uint64_t ticket = ++nextTicket_;
    if (!waiting_.put(path, Waiting{std::move(callback), ticket})) {
        why = waiting_.notice();
        return false;
    }
    if (!threadRunning_) {
        // A thread that found nothing left has ended or is about to: it takes no lock any more.
        if (thread_.joinable()) thread_.join();
        try {
            // The new thread first needs mutex_, held here until add returns, so it cannot run
            // ahead of threadRunning_ and generation_ being set.
            thread_ = startNodeThread(nodeId_, [this] { run(); });
        } catch (const std::exception& e) {
            // Nothing would ever resolve the entry, so it is withdrawn before the failure is
            // reported.
            waiting_.erase(path);
            why = std::string("no thread to resolve it: ") + e.what();
            return false;
        }
        threadRunning_ = true;
    }
    // The lookup it came during may have ended already: the thread tries it at once.
    ++generation_;
    changed_.notify_all();
    return true;
}

// Hands the callback over to one caller only: the entry is gone before the lock is released. A
// ticket that is no longer current gets nothing.
std::optional<INode::ValueCallback> EmberPendingSubscriptions::take(const std::string& path, uint64_t ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    Waiting* waiting = waiting_.find(path);
    if (!waiting || waiting->ticket != ticket) return std::nullopt;
    INode::ValueCallback callback = std::move(waiting->callback);
    waiting_.erase(path);
    return callback;
}

// Without a ticket, whatever waits at the path is removed; with one, only that very subscription.
bool EmberPendingSubscriptions::remove(const std::string& path, std::optional<uint64_t> ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Waiting* waiting = waiting_.find(path);
    if (!waiting || (ticket && waiting->ticket != *ticket)) return false;
    return waiting_.erase(path);
}

void EmberPendingSubscriptions::lookupEnded() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_.empty()) return;
    ++generation_;
    changed_.notify_all();
}

std::size_t EmberPendingSubscriptions::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.size();
}

void EmberPendingSubscriptions::run() {
    // Starting at 0 lets the first wait pass at once, since add has raised generation_ by then.
    uint64_t tried = 0; // the generation the last pass began at
    for (;;) {
        std::vector<std::pair<std::string, uint64_t>> batch;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || waiting_.empty() || generation_ != tried; });
            if (stopping_ || waiting_.empty()) {
                // Emptied: the next one past the bound warns again.
                if (waiting_.empty()) waiting_.clear();
                // Set under the same lock that found the list empty, so a later add sees it and
                // starts a new thread.
                threadRunning_ = false;
                changed_.notify_all();
                return;
            }
            // Noted before the pass, so nothing is missed: if generation_ goes from 5 to 6 during
            // the pass, the next wait returns immediately.
            tried = generation_;
            // Paths and tickets are copied because the list may change while resolve_ runs
            // unlocked.
            batch.reserve(waiting_.size());
            for (const auto& [path, waiting] : waiting_.items()) batch.emplace_back(path, waiting.ticket);
        }
        for (const auto& [path, ticket] : batch) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) break;
            }
            // Done is the default so that a throwing resolve counts as finished. With another
            // outcome the entry stays for the next generation.
            Outcome outcome = Outcome::Done;
            try {
                outcome = resolve_(path, ticket);
            } catch (...) {
                // A resolve that throws cannot succeed on a retry either.
            }
            // The ticket keeps a subscription added again during the resolve from being removed in
            // place of the old one.
            if (outcome == Outcome::Done) remove(path, ticket);
        }
    }
}

void EmberPendingSubscriptions::stop(const std::function<void()>& endExchanges) {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    waiting_.clear();
    changed_.notify_all();
    // A call from the thread itself skips the wait, since a thread cannot join itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        while (threadRunning_) {
            if (endExchanges) {
                // Released during the call because the thread needs the mutex to finish. The call
                // is repeated because the resolver may begin another exchange after one was ended.
                lock.unlock();
                endExchanges();
                lock.lock();
            }
            changed_.wait_for(lock, kStopRepeat, [&] { return !threadRunning_; });
        }
        // Joined without the lock, while stopping_ still makes add refuse, so no new thread can
        // start in between.
        std::thread ended = std::move(thread_);
        lock.unlock();
        ended.join();
        lock.lock();
    }
    // From here on add accepts subscriptions again, so the object can be used after a stop.
    stopping_ = false;
}

} // namespace tvq::nodes
