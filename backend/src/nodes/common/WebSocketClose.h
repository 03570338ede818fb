#pragma once
#include "poco-ws-fix/WsFrameSocket.h"

namespace tvq::nodes {

// Sends a close frame with status 1000 (normal closure); errors are ignored (the peer may
// already be gone). On a device connection it goes also while the service stops, and waits at
// most half a second for room to send.
void sendNormalClosure(WsFrameSocket& socket) noexcept;

// Ends a client WebSocket the normal way: the close frame of sendNormalClosure, then the
// socket closed; errors of either step are ignored.
void closeWebSocketNormally(WsFrameSocket& socket) noexcept;

} // namespace tvq::nodes
