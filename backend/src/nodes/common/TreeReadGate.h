#pragma once
#include <Poco/JSON/Array.h>
#include <Poco/Timestamp.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace tvq::nodes {

// One device read at a time for a node's tree. The caller that finds no read under way
// makes one (bounded by its exchange deadline); callers that come while it runs are
// answered at once with the tree that the last finished read built, or, before any read
// has finished, with `busyTree`. So a slow device holds one HTTP worker, not one per tree
// request. An HTTP worker that makes the read parks for it (DeviceWaitBound): its place among the
// workers is given back meanwhile; refused a parking place, it makes no read. A tree answered from
// the last read opens its device object with an info entry that gives the time of that read, so
// nobody takes it for a fresh one.
//
// The last tree is kept once and shared, not copied per caller: a large device's tree costs
// its memory once however many callers ask meanwhile. So a tree read through the gate is
// read-only for its callers: they may write it out, never change it.
class TreeReadGate {
public:
    using Builder = std::function<Poco::JSON::Array::Ptr()>;

    // `refused`, when given, gets why no read was made for want of a parking place (the stop, a
    // flood); it stays empty otherwise.
    Poco::JSON::Array::Ptr read(const Builder& readNow, const Builder& busyTree, std::string* refused = nullptr);

    // Waits until no read is under way, at most until `until`; false when one still runs then.
    // For callers that need what a read leaves behind (a name cache) rather than the tree.
    bool waitWhileReading(std::chrono::steady_clock::time_point until);

private:
    std::mutex mutex_;
    std::condition_variable readEnded_;
    bool reading_ = false;
    Poco::JSON::Array::Ptr last_; // the last tree read; never changed once kept
    Poco::Timestamp lastReadAt_;
};

} // namespace tvq::nodes
