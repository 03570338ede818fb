#pragma once
#include <Poco/Logger.h>

namespace tvq {

// Raises the soft limit of open descriptors to the hard limit: every network node holds
// sockets of its own, and thousands of nodes pass the usual soft limit of 1024.
void raiseOpenFileLimit(Poco::Logger& log);

} // namespace tvq
