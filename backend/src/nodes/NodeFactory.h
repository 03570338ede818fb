#pragma once
#include "core/INode.h"
#include "core/NodeManager.h"

#include <Poco/Logger.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tvq::nodes {

// A new node of one of the 25 kinds, matched exactly and case-sensitively by its type
// string; an empty handle for any other text. The node is neither connected nor given
// options or a state callback. A kind constructor's exception reaches the caller.
std::shared_ptr<INode> createNodeOfType(const std::string& type, std::string id, const std::string& name,
                                        const std::string& host, uint16_t port, const std::string& password,
                                        Poco::Logger* logger);

// Options check of the kinds: "file" by the File kind's own rules, every other type
// takes no options (empty, "{}" or "null" once white space is removed).
bool validateNodeOptions(const std::string& type, const std::string& optionsText, std::string& normalized,
                         std::string& error);

// Everything NodeManager needs to know of the node kinds: the factory, the options
// check and the catalogue. Handed to the registry at start-up.
NodeManager::Kinds nodeKinds();

} // namespace tvq::nodes
