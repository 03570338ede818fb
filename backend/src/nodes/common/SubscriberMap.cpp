#include "nodes/common/SubscriberMap.h"

#include <utility>
#include <vector>

namespace tvq::nodes {

namespace {

void callQuietly(const INode::ValueCallback& callback, const std::string& path, const std::string& value) {
    try {
        if (callback) callback(path, value);
    } catch (...) {
    }
}

} // namespace

void SubscriberMap::add(const std::string& path, INode::ValueCallback callback) {
    auto entry = std::make_shared<const Entry>(Entry{path, std::move(callback)});
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaced with its key, which views the path of the entry it belonged to.
    callbacks_.erase(std::string_view(path));
    const std::string_view key = entry->path;
    callbacks_.emplace(key, std::move(entry));
}

bool SubscriberMap::remove(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = callbacks_.find(std::string_view(path));
    if (found == callbacks_.end()) return false;
    callbacks_.erase(found);
    return true;
}

void SubscriberMap::notify(const std::string& path, const std::string& value) {
    std::shared_ptr<const Entry> entry;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = callbacks_.find(std::string_view(path));
        if (found == callbacks_.end()) return;
        entry = found->second;
    }
    callQuietly(entry->callback, path, value);
}

void SubscriberMap::notifyEach(const ValueFor& valueFor) {
    // Values arrive at device rates: the list of deliveries is kept per thread and reused,
    // and each holds its subscriber by a shared pointer instead of copies.
    thread_local std::vector<std::pair<std::shared_ptr<const Entry>, std::string>> deliveries;
    const std::size_t base = deliveries.size(); // a callback may deliver on this thread again
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [subscribed, entry] : callbacks_)
            if (auto value = valueFor(entry->path)) deliveries.emplace_back(entry, std::move(*value));
    }
    struct Release {
        std::size_t base;
        ~Release() { deliveries.resize(base); }
    } release{base};
    for (std::size_t i = base; i < deliveries.size(); ++i) {
        // Indexed, not by reference: a nested delivery may grow the vector.
        const std::shared_ptr<const Entry> entry = deliveries[i].first;
        const std::string value = std::move(deliveries[i].second);
        callQuietly(entry->callback, entry->path, value);
    }
}

} // namespace tvq::nodes
