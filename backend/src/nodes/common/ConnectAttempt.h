#pragma once
#include <Poco/Logger.h>

#include <functional>
#include <string>

namespace tvq::nodes {

// One connection attempt of a reconnecting worker: runs `connect` and returns true when it
// returns. When it throws, a Poco exception is logged as the warning `failedText` followed by
// its display text, any other exception is not logged, and false is returned (the caller
// then marks the node failed and pauses before the next attempt). When `otherErrorText` is
// given, only a Poco::Net::NetException gets `failedText`; other Poco exceptions (a
// connection time-out among them) get `otherErrorText`.
bool attemptConnect(Poco::Logger& logger, const std::string& failedText, const std::function<void()>& connect,
                    const std::string& otherErrorText = {});

} // namespace tvq::nodes
