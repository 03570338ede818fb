#pragma once
#include "poco-ws-fix/WsFrameSocket.h"

#include <memory>

namespace tvq {

// The growing receive buffer of one WebSocket connection. It starts at the initial size
// and, when a frame does not fit, grows (by four, or straight to the maximum) and
// retries the same frame, which the frame layer leaves unread. Frames above the maximum
// payload end with "Payload too big". Belongs to the one thread that receives.
class WsFrameBuffer {
public:
    WsFrameBuffer(int maxPayload, int initialSize);

    WsFrameBuffer(const WsFrameBuffer&) = delete;
    WsFrameBuffer& operator=(const WsFrameBuffer&) = delete;

    // Receives one frame; returns what WsFrameSocket::receiveFrame returns (payload
    // length, 0, or -1) and sets `flags`. The payload is the first n bytes of data().
    int receiveFrame(WsFrameSocket& socket, int& flags);

    const char* data() const { return buffer_.get(); }
    int size() const { return size_; }
    int maxPayload() const { return maxPayload_; }

private:
    void grow(int newSize);

    std::unique_ptr<char[]> buffer_;
    int size_ = 0;
    const int maxPayload_;
    const int initialSize_;
};

} // namespace tvq
