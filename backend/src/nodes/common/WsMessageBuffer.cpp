#include "nodes/common/WsMessageBuffer.h"

#include <Poco/Exception.h>

#include <sstream>

namespace tvq {

namespace {

std::string lateText(std::chrono::milliseconds deadline)
{
    std::ostringstream out;
    out << "no whole WebSocket message within " << deadline.count() / 1000.0 << " s";
    return out.str();
}

} // namespace

int receiveMessageFrame(WsMessageBuffer& buffer, WsFrameSocket& socket, int& flags)
{
    using Clock = std::chrono::steady_clock;
    // Counted from the receive that gets the message's first byte: a receive that found nothing
    // (its time-out, below) starts none, so an idle connection never runs out of time.
    if (!buffer.messageEnd)
        buffer.messageEnd = Clock::now() + buffer.messageDeadline;
    socket.setReceiveDeadline(*buffer.messageEnd);
    int n = 0;
    try {
        n = buffer.frames.receiveFrame(socket, flags);
    } catch (const Poco::TimeoutException&) {
        if (!socket.frameInProgress() && !buffer.fragmented) {
            buffer.messageEnd.reset(); // idle: nothing of a message has come
            socket.clearReceiveDeadline();
            throw;
        }
        if (Clock::now() < *buffer.messageEnd)
            throw;
        buffer.message.clear();
        buffer.fragmented = false;
        buffer.messageEnd.reset();
        socket.clearReceiveDeadline();
        throw Poco::Exception(lateText(buffer.messageDeadline));
    }
    const int opcode = flags & WsFrameSocket::OpMask;
    if (n < 0 || (n == 0 && flags == 0)) // the stream ended
        buffer.fragmented = false;
    else if (!(opcode & 0x08)) // data frames open or close a message; control frames go between
        buffer.fragmented = !(flags & WsFrameSocket::FrameFin);
    if (!buffer.fragmented) {
        buffer.messageEnd.reset();
        socket.clearReceiveDeadline();
    }
    return n;
}

} // namespace tvq
