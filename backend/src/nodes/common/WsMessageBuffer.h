#pragma once
#include "poco-ws-fix/WsFrameBuffer.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tvq {

// Receive state of one JSON WebSocket connection: the growing frame buffer and the data
// frames received so far of the message being assembled. Owned by the connection's
// worker (or by the call that opened the socket); never shared between threads.
struct WsMessageBuffer {
    // How long a device may take over one message, from the receive that got its first byte
    // to its last, frames and control frames between them included: 60 s, in which even the
    // largest message (maxMessage, 32 MiB) arrives over a link of 4.5 Mbit/s. A device that
    // trickles a message slower holds its connection's thread no longer than that.
    static constexpr std::chrono::milliseconds kMessageDeadline{60000};

    WsFrameBuffer frames{16 * 1024 * 1024, 64 * 1024};
    std::string message;
    uint64_t maxMessage = 32 * 1024 * 1024;
    std::chrono::milliseconds messageDeadline = kMessageDeadline;
    // The end of the message being received; none between messages.
    std::optional<std::chrono::steady_clock::time_point> messageEnd;
    bool fragmented = false; // a data message waits for its continuation frames
};

// Receives one frame into buffer.frames as WsFrameBuffer::receiveFrame does, within the whole
// message's deadline: a receive time-out between messages passes through as ever; once a
// message has taken longer than buffer.messageDeadline it throws Poco::Exception "no whole
// WebSocket message within 60 s" (not a time-out: the connection cannot go on), the partial
// message dropped.
int receiveMessageFrame(WsMessageBuffer& buffer, WsFrameSocket& socket, int& flags);

} // namespace tvq
