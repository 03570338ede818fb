#pragma once
#include "core/NodeTypes.h"

#include <vector>

namespace tvq::nodes {

// The 24 node kinds offered to users, in their fixed listing order, each a copy of the
// kind's own descriptor. Built once on first use (thread-safe) and never changed.
// "nmos" can be created but is not offered, so it is not listed here.
const std::vector<NodeTypeInfo>& nodeTypeCatalog();

} // namespace tvq::nodes
