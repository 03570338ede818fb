#pragma once
#include "core/ValueStore.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tvq {

// The sources that one parameter of one node feeds. A node keeps one subscriber per
// parameter path, so every source that reaches the same parameter (by node id, by the
// node's address, ...) shares one subscription on the node: its values go to each source
// here, and the node is unsubscribed only when the last source is gone.
class SourceFanout {
public:
    // What a value is handed to: the store, under the address the source gives.
    struct Source {
        std::shared_ptr<ValueStore> store;
        std::string protocol;
        std::string ip;
    };

    explicit SourceFanout(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    void add(std::shared_ptr<const Source> source);
    // Removes the source of this protocol and ip; true while other sources remain.
    bool remove(const std::string& protocol, const std::string& ip);
    std::size_t size() const;

    // Called on the node's thread with every value of the parameter. A failure inside the
    // store never reaches that thread.
    void deliver(const std::string& path, const std::string& value) const;

private:
    using List = std::vector<std::shared_ptr<const Source>>;

    const std::string path_;
    mutable std::mutex mutex_;
    // Replaced whole on every change, so a delivery holds the list without copying it.
    std::shared_ptr<const List> sources_ = std::make_shared<const List>();
};

} // namespace tvq
