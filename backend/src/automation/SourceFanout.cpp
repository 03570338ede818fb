/*
 * Hands each value of one node parameter to a changing set of sources. Adding and removing build a
 * new list under the mutex and swap the pointer, so a published list never changes and delivery
 * can walk it unlocked.
 */
#include "automation/SourceFanout.h"

#include <algorithm>

namespace tvq {

void SourceFanout::add(std::shared_ptr<const Source> source) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto next = std::make_shared<List>(*sources_);
    next->push_back(std::move(source));
    sources_ = std::move(next);
}

bool SourceFanout::remove(const std::string& protocol, const std::string& ip) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto next = std::make_shared<List>(*sources_);
    next->erase(std::remove_if(next->begin(), next->end(),
                               [&](const auto& s) { return s->protocol == protocol && s->ip == ip; }),
                next->end());
    sources_ = std::move(next);
    // False also when nothing matched in an already empty list; SubscriptionManager takes false as
    // the cue to unsubscribe the node.
    return !sources_->empty();
}

std::size_t SourceFanout::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sources_->size();
}

void SourceFanout::deliver(const std::string& path, const std::string& value) const {
    std::shared_ptr<const List> sources;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A source removed after this point can still receive the current value.
        sources = sources_;
    }
    for (const auto& source : *sources) {
        if (!source->store) continue;
        // Caught per source, so one failing store does not keep the value from the rest.
        try {
            source->store->ingest(source->protocol, source->ip, path, Poco::Dynamic::Var(value));
        } catch (...) {
            // A failure inside the store must never reach the node's thread.
        }
    }
}

} // namespace tvq
