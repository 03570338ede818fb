#pragma once
#include "core/INode.h"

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

} // namespace tvq::test
