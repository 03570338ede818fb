#pragma once
#include "core/INode.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tvq::nodes {

// Path -> callback of a node's subscribers. Callbacks are copied under the lock and called
// outside it (a callback may subscribe or unsubscribe); what a callback throws is swallowed,
// so one faulty subscriber cannot stop a node's receive thread.
class SubscriberMap {
public:
    // Gives, for one subscribed path, the value to hand it, or nothing to skip it.
    using ValueFor = std::function<std::optional<std::string>(const std::string& subscribed)>;

    void add(const std::string& path, INode::ValueCallback callback);
    bool remove(const std::string& path);

    // Calls the subscriber of exactly `path`, if any.
    void notify(const std::string& path, const std::string& value);
    // Calls every subscriber `valueFor` gives a value for, with its own subscribed path.
    void notifyEach(const ValueFor& valueFor);

    // Path and callback of one subscriber, shared so that a delivery holds it without copying.
    struct Entry {
        std::string path;
        INode::ValueCallback callback;
    };

private:
    std::mutex mutex_;
    // Keyed by a view of the entry's own path: a node with thousands of subscribers keeps
    // each path once.
    std::map<std::string_view, std::shared_ptr<const Entry>, std::less<>> callbacks_;
};

} // namespace tvq::nodes
