/*
 * Receives frames into memory kept between calls. When a frame needs more room the memory is
 * replaced, its old contents dropped, and the socket asked again.
 */
#include "poco-ws-fix/WsFrameBuffer.h"

#include <Poco/Net/NetException.h>
#include <Poco/Net/WebSocket.h>

#include <algorithm>

namespace tvq {

WsFrameBuffer::WsFrameBuffer(int maxPayload, int initialSize)
    : maxPayload_(maxPayload), initialSize_(std::min(initialSize, maxPayload))
{
}

void WsFrameBuffer::grow(int newSize)
{
    buffer_.reset(new char[std::size_t(newSize)]);
    size_ = newSize;
}

int WsFrameBuffer::receiveFrame(WsFrameSocket& socket, int& flags)
{
    socket.setMaxPayloadSize(maxPayload_);
    if (!buffer_)
        grow(std::max(initialSize_, 1));
    for (;;) {
        try {
            return socket.receiveFrame(buffer_.get(), size_, flags);
        } catch (const Poco::Net::WebSocketException& e) {
            if (e.code() != Poco::Net::WebSocket::WS_ERR_PAYLOAD_TOO_BIG || size_ >= maxPayload_)
                throw;
            // With a maximum of 100000, 4096 grows to 16384, 65536, then 100000. Comparing with a
            // quarter of the maximum keeps size_ * 4 from overflowing.
            grow(size_ > maxPayload_ / 4 ? maxPayload_ : size_ * 4);
        }
    }
}

} // namespace tvq
