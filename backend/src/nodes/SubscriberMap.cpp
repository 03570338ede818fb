/*
 * Keeps one callback per path and passes values to them, for one path or for every subscribed
 * path. Callbacks are copied out under the mutex and run after it is released, so a callback may
 * add or remove subscriptions without deadlocking.
 */
#include "nodes/SubscriberMap.h"

#include <utility>
#include <vector>

namespace tvq::nodes {

namespace {

// Swallowing the exception here lets notifyEach go on to the remaining deliveries.
void callQuietly(const INode::ValueCallback& callback, const std::string& path, const std::string& value) {
    try {
        if (callback) callback(path, value);
    } catch (...) {
    }
}

} // namespace

void SubscriberMap::add(const std::string& path, INode::ValueCallback callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second add for the same path replaces the first callback.
    callbacks_[path] = std::move(callback);
}

bool SubscriberMap::remove(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return callbacks_.erase(path) > 0;
}

void SubscriberMap::notify(const std::string& path, const std::string& value) {
    INode::ValueCallback callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = callbacks_.find(path);
        if (found == callbacks_.end()) return;
        callback = found->second;
    }
    callQuietly(callback, path, value);
}

void SubscriberMap::notifyEach(const ValueFor& valueFor) {
    struct Delivery {
        std::string path;
        INode::ValueCallback callback;
        std::string value;
    };
    std::vector<Delivery> deliveries;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // valueFor runs with the mutex held, so it must not call back into this map. An empty
        // result skips that path.
        for (const auto& [subscribed, callback] : callbacks_)
            if (auto value = valueFor(subscribed)) deliveries.push_back({subscribed, callback, std::move(*value)});
    }
    for (const auto& delivery : deliveries) callQuietly(delivery.callback, delivery.path, delivery.value);
}

} // namespace tvq::nodes
