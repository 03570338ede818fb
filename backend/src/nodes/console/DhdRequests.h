#pragma once
#include "nodes/common/ExchangeDeadline.h"
#include "nodes/common/WsMessageBuffer.h"
#include "poco-ws-fix/WsFrameSocket.h"

#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/Object.h>
#include <Poco/Net/HTTPClientSession.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tvq::nodes {

// Short-lived request/reply exchanges with a DHD console on a socket the caller owns.

// The WebSocket "/api/ws" of a DHD core on a new session kept in `session` (5 s to
// connect and hand-shake), reading with `receiveTimeout`. Not yet authenticated.
std::unique_ptr<WsFrameSocket> connectDhdWebSocket(const std::string& host, uint16_t port,
                                                   std::unique_ptr<Poco::Net::HTTPClientSession>& session,
                                                   const Poco::Timespan& receiveTimeout);

// Each wait for a console (the connect, the hand-shake's answer, every reply) takes at most
// 5 s; a short exchange on one socket ends within the sum of its waits, so a console slow at
// every step gets through and one that trickles cannot hold the caller.
constexpr std::chrono::milliseconds kDhdWait{5000};
// Connecting, the hand-shake and the authentication.
constexpr ExchangeWaits kDhdExchangeBudget{kDhdWait, 3};
// The same and the tree's four section reads.
constexpr ExchangeWaits kDhdTreeBudget{kDhdWait, kDhdExchangeBudget.count + 4};

// Opens the WebSocket "/api/ws" on a new session kept in `session` and authenticates with
// msgID 1; the socket and every exchange on it end at `deadline` ("Timeout: no complete
// reply within N s"). Throws on every failure: "DHD: no auth response",
// "DHD: auth rejected" or "DHD: auth rejected — " and the console's error text, or the
// network's own exception. The token never appears in an exception text.
std::unique_ptr<WsFrameSocket> openDhdSocket(const std::string& host, uint16_t port, const std::string& token,
                                             std::unique_ptr<Poco::Net::HTTPClientSession>& session,
                                             const ExchangeDeadline& deadline);

// The next message whose "msgID" is `msgId`; other messages are skipped, at most 64 of
// them. Null at the end of the stream or after 64 skipped messages. Receive errors pass.
Poco::JSON::Object::Ptr awaitReply(WsFrameSocket& socket, WsMessageBuffer& buffer, int64_t msgId);

// Sends a "get" for `path` and returns the reply's payload; empty when the reply is
// missing, failed or has no payload. Send and receive errors pass.
Poco::Dynamic::Var dhdGet(WsFrameSocket& socket, WsMessageBuffer& buffer, int64_t msgId, const std::string& path);

// Whether a WebSocket request path may be sent as is: it starts with "/" and holds no
// blank or control byte.
bool isSafeRequestPath(const std::string& path);

} // namespace tvq::nodes
