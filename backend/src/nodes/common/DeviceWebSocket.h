#pragma once
#include "nodes/common/ExchangeDeadline.h"
#include "poco-ws-fix/WsFrameSocket.h"

#include <Poco/Net/HTTPClientSession.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace tvq::nodes {

// Connecting to a device's WebSocket and its hand-shake's answer: 5 s each, both together
// within their sum, so a slow device gets through and a trickling one cannot hold the caller.
constexpr ExchangeWaits kDeviceHandshakeBudget{std::chrono::seconds(5), 2};

// Opens a client WebSocket to `path` on a device as the WebSocket node kinds do: 5 s to
// connect and 5 s for the hand-shake's answer, on a new session kept in `session`, the header Origin
// "http://<host>" and, when `password` is set, "Authorization: Bearer <password>"; then
// 1 s receive and 3 s send timeouts. Failures throw.
std::unique_ptr<WsFrameSocket> openDeviceWebSocket(const std::string& host, uint16_t port, const std::string& path,
                                                   const std::string& password,
                                                   std::unique_ptr<Poco::Net::HTTPClientSession>& session);

} // namespace tvq::nodes
