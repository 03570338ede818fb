#include "nodes/common/TreeReadGate.h"

#include "nodes/common/TreeBuilders.h"

#include "core/DeviceWaitBound.h"

#include <Poco/JSON/Object.h>

namespace tvq::nodes {

namespace {

// The shared tree answered as an earlier read: the note opens each device object at the root,
// so the tree keeps one root per device (a tree without one gets the note at its root). The
// entries are the shared ones, never changed: a device object that gets the note is a shallow
// copy of its own, with a new children array around the shared children.
Poco::JSON::Array::Ptr earlierAnswer(const Poco::JSON::Array::Ptr& shared, const Poco::Timestamp& readAt) {
    Poco::JSON::Array::Ptr tree = new Poco::JSON::Array;
    bool placed = false;
    for (unsigned i = 0; i < shared->size(); ++i) {
        const Poco::JSON::Object::Ptr root = shared->getObject(i);
        const Poco::JSON::Array::Ptr children =
            root && root->optValue<std::string>("type", "") == "device" ? root->getArray("children") : nullptr;
        if (!children) {
            tree->add(shared->get(i));
            continue;
        }
        Poco::JSON::Array::Ptr marked = new Poco::JSON::Array;
        addEarlierReadLeaf(marked, readAt);
        for (unsigned c = 0; c < children->size(); ++c) marked->add(children->get(c));
        Poco::JSON::Object::Ptr copy = new Poco::JSON::Object(*root);
        copy->set("children", marked);
        tree->add(copy);
        placed = true;
    }
    if (!placed) addEarlierReadLeaf(tree, readAt);
    return tree;
}

} // namespace

Poco::JSON::Array::Ptr TreeReadGate::read(const Builder& readNow, const Builder& busyTree, std::string* refused) {
    Poco::JSON::Array::Ptr last;
    Poco::Timestamp lastReadAt;
    bool turn = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        turn = !reading_;
        if (turn)
            reading_ = true;
        else {
            last = last_;
            lastReadAt = lastReadAt_;
        }
    }
    if (!turn) return last ? earlierAnswer(last, lastReadAt) : busyTree();
    // The read waits on the device: an HTTP worker parks meanwhile, its place given back. Refused
    // (the stop, a flood of callers parked on devices), the caller gets what callers during a
    // read get.
    std::string refusal;
    const DeviceWaitBound::Parking parked = DeviceWaitBound::httpWorkers().park(this, refusal);
    if (!parked) {
        if (refused) *refused = refusal;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            reading_ = false;
            last = last_;
            lastReadAt = lastReadAt_;
        }
        return last ? earlierAnswer(last, lastReadAt) : busyTree();
    }
    // The turn is given back on every way out, exceptions included.
    struct TurnBack {
        TreeReadGate& gate;
        ~TurnBack() {
            {
                std::lock_guard<std::mutex> lock(gate.mutex_);
                gate.reading_ = false;
            }
            gate.readEnded_.notify_all();
        }
    } turnBack{*this};
    Poco::JSON::Array::Ptr tree = readNow();
    if (!tree) tree = new Poco::JSON::Array;
    std::lock_guard<std::mutex> lock(mutex_);
    last_ = tree;
    lastReadAt_.update();
    return tree;
}

bool TreeReadGate::waitWhileReading(std::chrono::steady_clock::time_point until) {
    std::unique_lock<std::mutex> lock(mutex_);
    return readEnded_.wait_until(lock, until, [this] { return !reading_; });
}

} // namespace tvq::nodes
