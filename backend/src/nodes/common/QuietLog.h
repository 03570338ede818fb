#pragma once
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <string>

namespace tvq::nodes {

// One log line from a node's thread; a failing channel is not the node's problem.
void logQuietly(Poco::Logger& logger, Poco::Message::Priority priority, const std::string& text);

} // namespace tvq::nodes
