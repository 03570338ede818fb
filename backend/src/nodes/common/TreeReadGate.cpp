#include "nodes/common/TreeReadGate.h"

#include "nodes/common/TreeBuilders.h"


namespace tvq::nodes {

namespace {

// The shared tree with the note after it, in an array of its own: the entries themselves are
// the shared ones, not copies.
Poco::JSON::Array::Ptr earlierAnswer(const Poco::JSON::Array::Ptr& shared, const Poco::Timestamp& readAt) {
    Poco::JSON::Array::Ptr tree = new Poco::JSON::Array;
    for (std::size_t i = 0; i < shared->size(); ++i) tree->add(shared->get(static_cast<unsigned>(i)));
    addEarlierReadLeaf(tree, readAt);
    return tree;
}

} // namespace

Poco::JSON::Array::Ptr TreeReadGate::read(const Builder& readNow, const Builder& busyTree) {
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
    // The turn is given back on every way out, exceptions included.
    struct TurnBack {
        TreeReadGate& gate;
        ~TurnBack() {
            std::lock_guard<std::mutex> lock(gate.mutex_);
            gate.reading_ = false;
        }
    } turnBack{*this};
    Poco::JSON::Array::Ptr tree = readNow();
    if (!tree) tree = new Poco::JSON::Array;
    std::lock_guard<std::mutex> lock(mutex_);
    last_ = tree;
    lastReadAt_.update();
    return tree;
}

} // namespace tvq::nodes
