#pragma once
#include "poco-ws-fix/WsFrameSocket.h"

#include <Poco/Net/HTTPClientSession.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace tvq::nodes {

// The whole of connecting and hand-shaking with a device's WebSocket.
constexpr std::chrono::milliseconds kDeviceHandshakeBudget{5000};

// Opens a client WebSocket to `path` on a device as the WebSocket node kinds do: 5 s to
// connect and hand-shake, all together, on a new session kept in `session`, the header Origin
// "http://<host>" and, when `password` is set, "Authorization: Bearer <password>"; then
// 1 s receive and 3 s send timeouts. Failures throw.
std::unique_ptr<WsFrameSocket> openDeviceWebSocket(const std::string& host, uint16_t port, const std::string& path,
                                                   const std::string& password,
                                                   std::unique_ptr<Poco::Net::HTTPClientSession>& session);

} // namespace tvq::nodes
