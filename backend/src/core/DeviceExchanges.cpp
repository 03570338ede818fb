#include "core/DeviceExchanges.h"

namespace tvq {

DeviceExchanges& DeviceExchanges::process() {
    static DeviceExchanges registry;
    return registry;
}

const char* DeviceExchanges::stoppingText() { return "the service is stopping"; }

DeviceExchanges::Registration::Registration(DeviceExchanges& registry, std::function<void()> abort)
    : registry_(registry) {
    std::lock_guard<std::mutex> lock(registry_.mutex_);
    if (registry_.stopping_) {
        try {
            if (abort) abort();
        } catch (...) {
        }
        return;
    }
    token_ = registry_.nextToken_++;
    registry_.aborts_.emplace(token_, std::move(abort));
}

DeviceExchanges::Registration::~Registration() {
    if (token_ == 0) return;
    // Under the lock: an abort that stopAll runs now ends before the exchange goes away.
    std::lock_guard<std::mutex> lock(registry_.mutex_);
    registry_.aborts_.erase(token_);
}

void DeviceExchanges::stopAll() {
    // The aborts only shut sockets down, so they run under the lock: none outlives its exchange.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (auto& [token, abort] : aborts_) {
        try {
            if (abort) abort();
        } catch (...) {
        }
    }
    aborts_.clear();
}

bool DeviceExchanges::stopping() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
}

void DeviceExchanges::resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
}

} // namespace tvq
