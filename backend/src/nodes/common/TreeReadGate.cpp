#include "nodes/common/TreeReadGate.h"

#include "core/OutsideJson.h"
#include "nodes/common/TreeBuilders.h"

#include <Poco/JSON/Object.h>

#include <sstream>

namespace tvq::nodes {

namespace {

Poco::JSON::Array::Ptr parsedTree(const std::string& text) {
    if (text.empty()) return nullptr;
    try {
        const Poco::Dynamic::Var root = parseOutsideJson(text);
        if (root.type() == typeid(Poco::JSON::Array::Ptr)) return root.extract<Poco::JSON::Array::Ptr>();
    } catch (...) {
    }
    return nullptr;
}

// The note of an earlier read opens each device object at the root, so the tree keeps one
// root per device; a tree without one gets the note at its root.
void markEarlierRead(const Poco::JSON::Array::Ptr& tree, const Poco::Timestamp& readAt) {
    bool placed = false;
    for (unsigned i = 0; i < tree->size(); ++i) {
        Poco::JSON::Object::Ptr root = tree->getObject(i);
        if (!root || root->optValue<std::string>("type", "") != "device") continue;
        const Poco::JSON::Array::Ptr children = root->getArray("children");
        if (!children) continue;
        Poco::JSON::Array::Ptr marked = new Poco::JSON::Array;
        addEarlierReadLeaf(marked, readAt);
        for (unsigned c = 0; c < children->size(); ++c) marked->add(children->get(c));
        root->set("children", marked);
        placed = true;
    }
    if (!placed) addEarlierReadLeaf(tree, readAt);
}

} // namespace

Poco::JSON::Array::Ptr TreeReadGate::read(const Builder& readNow, const Builder& busyTree) {
    std::string last;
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
    if (!turn) {
        Poco::JSON::Array::Ptr tree = parsedTree(last);
        if (!tree) return busyTree();
        markEarlierRead(tree, lastReadAt);
        return tree;
    }
    // The turn is given back on every way out, exceptions included.
    struct TurnBack {
        TreeReadGate& gate;
        ~TurnBack() {
            std::lock_guard<std::mutex> lock(gate.mutex_);
            gate.reading_ = false;
        }
    } turnBack{*this};
    Poco::JSON::Array::Ptr tree = readNow();
    std::ostringstream text;
    tree->stringify(text);
    std::lock_guard<std::mutex> lock(mutex_);
    last_ = text.str();
    lastReadAt_.update();
    return tree;
}

} // namespace tvq::nodes
