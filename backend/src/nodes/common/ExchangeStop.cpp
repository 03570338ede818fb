#include "nodes/common/ExchangeStop.h"

#include <set>

namespace tvq::nodes {

POCO_IMPLEMENT_EXCEPTION(ExchangeStoppedException, Poco::IOException, "Exchange stopped")

struct ExchangeSlot {
    Poco::Net::StreamSocket socket;
    std::atomic<bool> stopped{false};
};

namespace {

// Every owner, so that the shut-down reaches each one's exchanges.
struct Owners {
    std::mutex mutex;
    std::set<ExchangeStop*> all;
    std::atomic<bool> ended{false};
};

Owners& owners() {
    static Owners instance;
    return instance;
}

void shutDownQuietly(Poco::Net::StreamSocket& socket) {
    try {
        socket.shutdown();
    } catch (...) {
        // already closed by the peer or never connected: nothing waits on it
    }
}

} // namespace

ExchangeStop::ExchangeStop() {
    Owners& o = owners();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.all.insert(this);
}

ExchangeStop::~ExchangeStop() {
    Owners& o = owners();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.all.erase(this);
}

void ExchangeStop::stopAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopLocked();
}

void ExchangeStop::stopLocked() {
    ++epoch_;
    for (auto& slot : slots_) {
        slot->stopped = true;
        shutDownQuietly(slot->socket);
    }
}

void ExchangeStop::endEverywhere() {
    Owners& o = owners();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.ended = true;
    for (ExchangeStop* owner : o.all) owner->stopAll();
}

bool ExchangeStop::endedEverywhere() { return owners().ended.load(); }

ExchangeStop::Scope::Scope(ExchangeStop& owner, uint64_t epoch, const Poco::Net::StreamSocket& socket)
    : owner_(owner) {
    slot_ = std::make_shared<ExchangeSlot>();
    slot_->socket = socket;
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    entry_ = owner_.slots_.insert(owner_.slots_.end(), slot_);
    // A stop that came while the exchange was connecting counts for it as well.
    if (owner_.epoch_.load() != epoch || endedEverywhere()) {
        slot_->stopped = true;
        shutDownQuietly(slot_->socket);
    }
}

ExchangeStop::Scope::~Scope() {
    // Taken off under the owner's lock, so no stop shuts the socket down once its owner closes it.
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    owner_.slots_.erase(entry_);
}

bool ExchangeStop::Scope::stopped() const { return slot_->stopped.load(); }

void ExchangeStop::Scope::throwIfStopped() const {
    if (stopped())
        throw ExchangeStoppedException(endedEverywhere() ? "the service is stopping" : "the node was stopped");
}

} // namespace tvq::nodes
