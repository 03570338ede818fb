#pragma once
#include "poco-ws-fix/WsFrameBuffer.h"

#include <cstdint>
#include <string>

namespace tvq {

// Receive state of one JSON WebSocket connection: the growing frame buffer and the data
// frames received so far of the message being assembled. Owned by the connection's
// worker (or by the call that opened the socket); never shared between threads.
struct WsMessageBuffer {
    WsFrameBuffer frames{16 * 1024 * 1024, 64 * 1024};
    std::string message;
    uint64_t maxMessage = 32 * 1024 * 1024;
};

} // namespace tvq
