#pragma once
// What the front itself sends, and how it drops a connection, wherever in its flow that happens.

#include "core/TransferPace.h"

#include <Poco/Net/StreamSocket.h>

#include <string>

namespace tvq {

// Why a request is turned away while the service stops (503).
inline constexpr const char* kStoppingReason = "the service is stopping; try again once it runs";

// Closes with a reset: the client learns at once that nothing more will be read or sent, and
// the connection's buffers are freed now rather than after a last send times out.
void resetQuietly(Poco::Net::StreamSocket& socket);

// 408 with the reason as the API gives its errors; sent without waiting, the connection closes.
std::string bodyTimeoutReply(const TransferPace::Limits& pace);

// {"error": reason, "ok": false}, as the API gives its errors.
std::string errorBody(const std::string& reason);

// A whole refusal with the JSON body given, the connection closing after it; Retry-After on
// 503 and 429.
std::string refusalReply(int status, const std::string& body);

} // namespace tvq
