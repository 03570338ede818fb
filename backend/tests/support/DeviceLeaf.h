#pragma once
#include "core/INode.h"

#include <Poco/JSON/Object.h>

#include <string>

namespace tvq::test {

// The "value" of the leaf `name` directly below the first device of a node's tree,
// "<missing>" when there is none.
inline std::string leaf(INode& node, const std::string& name) {
    auto children = node.tree()->getObject(0)->getArray("children");
    for (std::size_t i = 0; i < children->size(); ++i)
        if (children->getObject(i)->getValue<std::string>("name") == name)
            return children->getObject(i)->getValue<std::string>("value");
    return "<missing>";
}

// The child of a tree entry whose "name" is `name`; null when the entry or the child is missing.
inline Poco::JSON::Object::Ptr childNamed(Poco::JSON::Object::Ptr entry, const std::string& name) {
    Poco::JSON::Array::Ptr children = entry ? entry->getArray("children") : nullptr;
    for (std::size_t i = 0; children && i < children->size(); ++i) {
        Poco::JSON::Object::Ptr c = children->getObject(static_cast<unsigned>(i));
        if (c && c->optValue<std::string>("name", "") == name) return c;
    }
    return nullptr;
}

} // namespace tvq::test
