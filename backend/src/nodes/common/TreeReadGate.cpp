#include "nodes/common/TreeReadGate.h"

#include "core/OutsideJson.h"
#include "nodes/common/TreeBuilders.h"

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
        addEarlierReadLeaf(tree, lastReadAt);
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
